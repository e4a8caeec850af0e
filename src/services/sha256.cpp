/*
 * Feeds a Sha256 from memory or from a file and turns digests into hex. The file is read in 64 KiB
 * blocks, so its size does not affect the memory used.
 */
#include "services/sha256.h"

#include <cstdio>

bool Sha256OfBytes(const void* bytes, size_t count, uint8_t digest[kSha256Length]) {
  Sha256 sha;
  sha.Update(bytes, count);
  return sha.Finish(digest);
}

bool Sha256OfFile(const char* path, uint8_t digest[kSha256Length], uint64_t* size) {
  *size = 0;
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) {
    return false;
  }
  Sha256 sha;
  uint8_t buffer[65536];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
    sha.Update(buffer, n);
    *size += n;
  }
  // fread gives 0 both at the end and on an error; ferror tells them apart and must be asked
  // before fclose.
  const bool read = std::ferror(file) == 0;
  std::fclose(file);
  return sha.Finish(digest) && read;
}

void Sha256Hex(const uint8_t digest[kSha256Length], char hex[kSha256HexSize]) {
  static const char kDigits[] = "0123456789abcdef";
  for (size_t i = 0; i < kSha256Length; ++i) {
    // High half first: 0x3A gives "3", then "a".
    hex[2 * i] = kDigits[digest[i] >> 4];
    hex[2 * i + 1] = kDigits[digest[i] & 0x0F];
  }
  hex[2 * kSha256Length] = 0;
}
