// Path services: shortcut files, same-file tests, existence tests and path pieces. Paths are
// NUL-terminated platform paths of at most 259 characters in the Windows character set.
//
// Shortcut files are the platform's shell links (*.lnk) on Windows; natively a symbolic link
// whose name ends in .lnk stands for a shortcut. The candidate-name rules are the same.
#pragma once

#include "fslayer/file_specs.h"

// The path that `path` stands for: itself when it exists (unless it ends in .lnk), else the
// target of a shortcut beside it (extension replaced by .lnk, then .lnk appended).
[[nodiscard]] bool Resolve95Shortcut(void* window, const char* path, char result[kPathBufferSize],
                                     bool directoriesAllowed);
// The target of one shortcut file.
[[nodiscard]] bool ResolveLinkFile(void* window, const char* linkPath, char result[kPathBufferSize],
                                   bool directoriesAllowed);
// Follows a chain of shortcuts from `path`: Resolve95Shortcut again on each result while it
// succeeds with a result that differs from its input (ignoring case), at most 20 steps.
// `result` receives the last path reached (`path` itself when nothing was followed). False
// when not even the first step succeeded.
inline constexpr int kMaxShortcutSteps = 20;
[[nodiscard]] bool FollowShortcutChain(void* window, const char* path, char result[kPathBufferSize],
                                       bool directoriesAllowed);

// True when both specs name the same file: names compared case-sensitively, directories
// component by component in their stored long form.
[[nodiscard]] bool OSSameFile(const FileSpec* a, const FileSpec* b);
// A file or directory matches the path (wildcards allowed).
[[nodiscard]] bool OSPathExists(const char* path);
// An existing directory or drive root; a trailing separator is allowed.
[[nodiscard]] bool OSIsDirectory(const char* path);
// REQUIRES: path not empty, room for two more bytes.
void OSAddBackslash(char* path);
// The text after the last separator; a path ending with one, or with none after its first
// character, is returned whole.
const char* OSLastComponent(const char* path);
char* OSLastComponent(char* path);
