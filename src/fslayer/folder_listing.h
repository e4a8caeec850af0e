// Listing a folder: the names of the entries directly inside it. The rest of the layer names
// one file at a time (a spec, a search for one name); a listing walks a whole folder, which
// only a front end needs (the report lists what a build made). It has files of its own, apart
// from the platform files the runtime payloads link, so that the payloads carry none of it.
#pragma once

#include "fslayer/file_specs.h"

// Called with each entry's name as the file system stores it (NUL-terminated; the Windows
// character set on Windows, the bytes of the name natively), files, folders and links alike.
using FolderEntryVisitor = void (*)(void* context, const char* name);

// Visits every entry of the folder at `path` (a full path of at most 259 characters, with or
// without the separator at its end), "." and ".." left out, in the platform's order: callers
// that show the names sort them. False when the folder cannot be read: nothing is visited
// when it cannot be opened (missing, not a folder, refused, a path too long); a listing the
// platform breaks off has visited the entries that came before.
[[nodiscard]] bool OSListFolder(const char* path, FolderEntryVisitor visit, void* context);
