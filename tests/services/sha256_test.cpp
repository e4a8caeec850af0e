// The platform's SHA-256 against the digests of the standard's own examples: natively through
// libcrypto, in the Windows build through CNG under Wine.
#include "services/sha256.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "common/scratch_folder.h"

namespace {

std::string HexOf(const uint8_t digest[kSha256Length]) {
  char hex[kSha256HexSize];
  Sha256Hex(digest, hex);
  return hex;
}

struct KnownDigest {
  std::string message;
  const char* hex;
};

// The file test takes the million letters by index 3, so a new entry belongs at the end.
const KnownDigest kKnown[] = {
    {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    // 56 bytes: the padding needs a second block.
    {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
     "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
};

}  // namespace

TEST(Sha256, GivesTheKnownDigestsWholeAndInUnevenPieces) {
  for (const KnownDigest& known : kKnown) {
    // Sixteen characters are enough to tell the cases apart and keep the million letters out of a
    // failure report.
    SCOPED_TRACE(known.message.substr(0, 16));
    uint8_t digest[kSha256Length];
    ASSERT_TRUE(Sha256OfBytes(known.message.data(), known.message.size(), digest));
    EXPECT_EQ(HexOf(digest), known.hex);

    Sha256 pieces;
    // The steps grow as 1, 4, 13, 40, so pieces start and end at uneven places. The 56-byte
    // message goes in as 1, 4, 13 and the remaining 38. `at` moves on by the old step before the
    // step grows; the other order would skip bytes. For the empty message the loop never runs, and
    // Finish must give the digest without one Update.
    for (size_t at = 0, step = 1; at < known.message.size(); at += step, step = step * 3 + 1) {
      const size_t count = std::min(step, known.message.size() - at);
      pieces.Update(known.message.data() + at, count);
    }
    ASSERT_TRUE(pieces.Finish(digest));
    EXPECT_EQ(HexOf(digest), known.hex);
    EXPECT_FALSE(pieces.Finish(digest)) << "a digest is given out once";
  }
}

TEST(Sha256, HashesAFileAndGivesItsSize) {
  ScratchFolder folder("sha256");
  ASSERT_FALSE(folder.path().empty());
  const std::filesystem::path path = folder.path() / "million.bin";
  const std::string& message = kKnown[3].message;  // more than one read's buffer
  std::FILE* file = std::fopen(path.string().c_str(), "wb");
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(std::fwrite(message.data(), 1, message.size(), file), message.size());
  // Closing writes out what stdio still buffers; hashing earlier could miss the end of the file.
  std::fclose(file);
  uint8_t digest[kSha256Length];
  uint64_t size = 0;
  ASSERT_TRUE(Sha256OfFile(path.string().c_str(), digest, &size));
  // Removed only after the first digest was taken, so that the last call meets a path that no
  // longer exists and has to fail.
  std::filesystem::remove(path);
  EXPECT_EQ(size, message.size());
  EXPECT_EQ(HexOf(digest), kKnown[3].hex);
  EXPECT_FALSE(Sha256OfFile(path.string().c_str(), digest, &size)) << "the file is gone";
}
