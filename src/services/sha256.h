// SHA-256 digests of the files a build reads and writes, for the headless program's report.
// The digest itself comes from the platform (sha256_posix.cpp: OpenSSL's libcrypto;
// sha256_win32.cpp: the CNG API), so that no hash code of our own has to be trusted; this
// header and sha256.cpp add the file reading and the hex form on top of it.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr size_t kSha256Length = 32;
// 64 hex digits and a zero byte.
inline constexpr size_t kSha256HexSize = 2 * kSha256Length + 1;

// A running digest. Any failure of the platform makes the digest unusable: Finish then
// answers false, and no digest is given out that was not computed over every byte.
class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  void Update(const void* bytes, size_t count);
  // The digest of every byte given; false when the platform failed on the way. Once only.
  [[nodiscard]] bool Finish(uint8_t digest[kSha256Length]);

 private:
  void* state_ = nullptr;  // the platform's own
  bool failed_ = false;
};

// The digest of `count` bytes.
[[nodiscard]] bool Sha256OfBytes(const void* bytes, size_t count, uint8_t digest[kSha256Length]);
// The digest and size of the file at `path` (in the character set the platform's file names
// take); false when it cannot be read to its end.
[[nodiscard]] bool Sha256OfFile(const char* path, uint8_t digest[kSha256Length], uint64_t* size);
// Lower-case hex digits, as the common checksum tools print them.
void Sha256Hex(const uint8_t digest[kSha256Length], char hex[kSha256HexSize]);
