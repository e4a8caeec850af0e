// Whether two names reach one file. A file is itself whatever name reaches it (a symbolic
// link, a relative name, a hard link, another case of its name on Windows, /dev/stderr for
// the file standard error goes to): natively its device and inode number, on Windows its
// volume's serial number and its file id (GetFileInformationByHandle). Only for a name that
// reaches no file yet does the text decide: the two full paths, compared as the platform
// compares names (exactly natively, without regard to case on Windows).
#pragma once

#include <cstdint>

struct FileIdentity {
  uint64_t volume = 0;  // natively the device, on Windows the volume's serial number
  uint64_t file = 0;    // natively the inode, on Windows the file id

  bool operator==(const FileIdentity&) const = default;
};

// The identity of what `path` reaches, links followed (a file, a folder, a device, a pipe).
// False when it reaches nothing, or nothing the platform gives an identity to.
[[nodiscard]] bool GetFileIdentity(const char* path, FileIdentity* identity);
// The identity of what standard output (`stream` 1) or standard error (2) is connected to.
// False when the stream is closed or has no identity.
[[nodiscard]] bool GetStandardStreamIdentity(int stream, FileIdentity* identity);

// True when `first` and `second` name one file: one identity when both reach something,
// never when only one does, and one full path when neither does.
[[nodiscard]] bool NamesOneFile(const char* first, const char* second);

// The platform's comparison of two full paths by their text (file_identity_*.cpp).
[[nodiscard]] bool SameFullPathText(const char* first, const char* second);
