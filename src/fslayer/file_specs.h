// File specs and full paths.
//
// A file spec is a 526-byte record naming a file:
//   offset   0, 256 bytes: name, a counted string in the engine character set, no directory
//   offset 256,  10 bytes: owned by the caller; copied with the record, never interpreted
//   offset 266, 260 bytes: directory in the Windows character set, NUL-terminated, ending
//                          with the path separator; empty means the current directory
// A full path is a NUL-terminated platform path of at most 259 characters (260-byte buffer).
//
// The Windows build uses '\' and drive letters; the native POSIX build uses '/' and paths as
// the system gives them. Portable code spells the separator kPathSeparator.
#pragma once

#include <cstddef>
#include <cstdint>

#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

inline constexpr int kPathBufferSize = 260;  // a full path holds at most 259 characters

struct FileSpec {
  uint8_t name[256];
  uint8_t owner[10];
  char directory[kPathBufferSize];
};
static_assert(sizeof(FileSpec) == 526, "a file spec is 526 bytes");
static_assert(offsetof(FileSpec, directory) == 266, "the directory starts at offset 266");

// The full path of the spec: its directory (or the current directory with a separator
// added), then the name converted to the Windows character set. False when the result would
// need 260 characters or more; `path` is then unspecified but NUL-terminated.
[[nodiscard]] bool OSBuildPath(const FileSpec* spec, char path[kPathBufferSize]);

// Splits a full path into a spec as written, without asking the file system: the directory
// up to and including the last separator, the rest as the name in the engine character set.
// Unlike OSFindFileSpec it reads no "?" or "*" as a pattern, so the spec names exactly the
// file of the path, existing or not. False when the name is empty, longer than 255 characters
// or the directory does not fit its field; the spec is zeroed first either way.
[[nodiscard]] bool OSSpecOfPath(const char* path, FileSpec* spec);

// Fills a spec from a path, with the name as the file system stores it (long form, stored
// case). Not found: the name becomes empty, the directory receives the whole path (cut to
// fit), and the result is false.
[[nodiscard]] bool OSFindFileSpec(const char* path, FileSpec* spec);
