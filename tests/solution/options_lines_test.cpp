/*
 * Checks how option text is cut into key and value lines, however the bytes are split into blocks.
 * Split takes a splitter through its start, feed and finish calls in that order, and Collect
 * copies each reported line into a list that the assertions read. The cases cover line ends, the
 * first equals sign, length limits and arbitrary bytes.
 */
#include "solution/options_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Seen {
  std::string key;
  bool keyTooLong;
  std::string value;
};

// The key carries its length in byte 0, the value has a separate length; both are copied, so a
// Seen outlives the callback.
void Collect(void* context, const OptionsLine& line) {
  static_cast<std::vector<Seen>*>(context)->push_back(
      {std::string(reinterpret_cast<const char*>(line.key + 1), line.key[0]), line.keyTooLong,
       std::string(line.value, static_cast<size_t>(line.valueLength))});
}

// Splits `text` fed in blocks of `block` bytes.
std::vector<Seen> Split(const std::string& text, size_t block = 8192) {
  std::vector<Seen> seen;
  OptionsLineSplitter splitter;
  StartOptionsLines(&splitter);
  // The last block may be short: 7 bytes in blocks of 3 are fed as 3, 3 and 1.
  for (size_t at = 0; at < text.size(); at += block) {
    const size_t n = std::min(block, text.size() - at);
    FeedOptionsBytes(&splitter, reinterpret_cast<const uint8_t*>(text.data() + at),
                     static_cast<int32_t>(n), Collect, &seen);
  }
  FinishOptionsLines(&splitter, Collect, &seen);
  return seen;
}

}  // namespace

TEST(OptionsLines, LineFeedAloneReadsLikeCarriageReturnAndLineFeed) {
  const std::string crlf = "Version=1\r\nKiosk Mode=1\r\nAuto=0\r\n";
  const std::string lf = "Version=1\nKiosk Mode=1\nAuto=0\n";
  for (const auto& lines : {Split(crlf), Split(lf), Split(crlf, 1), Split(crlf, 3)}) {
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1].key, "Kiosk Mode");
    EXPECT_EQ(lines[1].value, "1");
    EXPECT_EQ(lines[2].value, "0");
  }
}

TEST(OptionsLines, TheFirstEqualsSignEndsTheKey) {
  // Five lines go in and four come out: the one without an equals sign is not reported, the lone
  // "=" is.
  const auto lines = Split("Solution Name=a=b\r\nno equals here\r\n=\r\nKiosk Mode =1\r\nAuto=1");
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].value, "a=b");
  EXPECT_EQ(lines[1].key, "");
  EXPECT_EQ(lines[1].value, "");
  EXPECT_EQ(lines[2].key, "Kiosk Mode ") << "blanks belong to the key";
  EXPECT_EQ(lines[3].key, "Auto") << "a last line without a line end counts";
  EXPECT_EQ(lines[3].value, "1");
}

TEST(OptionsLines, LongKeysAndValuesAreBounded) {
  const std::string longKey(300, 'k');
  const std::string longValue(2000, 'v');
  const auto lines =
      Split(longKey + "=1\r\nKey=" + longValue + "\r\nKey=" + std::string(1022, 'w') + "\r\r\n");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_TRUE(lines[0].keyTooLong);
  EXPECT_EQ(lines[0].key.size(), 255u);
  EXPECT_FALSE(lines[1].keyTooLong);
  EXPECT_EQ(lines[1].value, std::string(1023, 'v'));
  // 1022 characters, a carriage return kept as the 1023rd, and the one before the line feed
  // dropped.
  EXPECT_EQ(lines[2].value, std::string(1022, 'w') + "\r");
}

TEST(OptionsLines, BinaryBytesAreReadWithoutHarm) {
  std::string bytes;
  // 7919 is odd, so 256 successive bytes take every value once; 70000 bytes span nine blocks.
  for (int i = 0; i < 70000; ++i) {
    bytes.push_back(static_cast<char>((i * 7919) & 0xFF));
  }
  const auto lines = Split(bytes);
  for (const Seen& line : lines) {
    EXPECT_LE(line.value.size(), 1023u);
    EXPECT_LE(line.key.size(), 255u);
  }
}
