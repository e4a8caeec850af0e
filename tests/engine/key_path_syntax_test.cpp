// vormtool's PATH and VALUE syntax.
#include "key_path_syntax.h"

#include <gtest/gtest.h>

using Bytes = std::vector<uint8_t>;

// The expected bytes open with a count of all bytes behind it, then each component follows its own
// length byte. For "2,77" that is 1, 2, 1, 77, so the count is 4.
TEST(KeyPathSyntax, ComponentsInEachForm) {
  struct Case {
    const char* text;
    Bytes path;
  };
  const Case cases[] = {
      {"2,77", {4, 1, 2, 1, 77}},
      {"32,5,x0A,\"NAME\"", {11, 1, 32, 1, 5, 1, 0x0A, 4, 'N', 'A', 'M', 'E'}},
      {"\"a,b\"", {4, 3, 'a', ',', 'b'}},
      {"xFF00,0", {5, 2, 0xFF, 0x00, 1, 0}},
  };
  for (const Case& c : cases) {
    Bytes path;
    std::string error;
    ASSERT_TRUE(ParseKeyPath(c.text, &path, &error)) << c.text << ": " << error;
    EXPECT_EQ(path, c.path) << c.text;
  }
}

TEST(KeyPathSyntax, MalformedPathsAreRefusedWithAMessage) {
  // 128 hex digits decode to 64 bytes, a component that must be refused for its size.
  const std::string tooLongComponent = "x" + std::string(128, 'a');
  std::string tooLongPath;
  // Each "ab" takes three bytes in the path with its length byte, so 43 of them need 129, though
  // each alone is valid.
  for (int i = 0; i < 43; ++i) {
    tooLongPath += (i ? ",\"" : "\"") + std::string("ab") + "\"";
  }
  for (const std::string& text :
       {std::string(""), std::string("256"), std::string("-1"), std::string("2,"),
        std::string(",2"), std::string("x"), std::string("x0"), std::string("xZZ"),
        std::string("\"open"), std::string("\"\""), std::string("\"a\"b"), std::string("abc"),
        tooLongComponent, tooLongPath}) {
    Bytes path;
    std::string error;
    EXPECT_FALSE(ParseKeyPath(text, &path, &error)) << text;
    EXPECT_FALSE(error.empty()) << text;
  }
}

TEST(KeyPathSyntax, ValuesAndFormattingRoundTrip) {
  Bytes value;
  std::string error;
  // A bare x is an empty value here, while the path parser above refuses it as an empty component.
  ASSERT_TRUE(ParseValue("x", &value, &error));
  EXPECT_TRUE(value.empty());
  ASSERT_TRUE(ParseValue("x0aff", &value, &error));
  EXPECT_EQ(value, (Bytes{0x0A, 0xFF}));
  ASSERT_TRUE(ParseValue("\"Pro 5.0\"", &value, &error));
  EXPECT_EQ(value, (Bytes{'P', 'r', 'o', ' ', '5', '.', '0'}));
  // A plain number is a component form only; values must be hex or quoted.
  EXPECT_FALSE(ParseValue("12", &value, &error));
  EXPECT_FALSE(ParseValue("x1", &value, &error));

  EXPECT_EQ(HexText(Bytes{0x00, 0xAB}.data(), 2), "00ab");
  for (const Bytes& component : {Bytes{7}, Bytes{'N', 'A'}, Bytes{0, 1}, Bytes{'a', '"'}}) {
    const std::string text = FormatComponent(component.data(), static_cast<int>(component.size()));
    Bytes path;
    ASSERT_TRUE(ParseKeyPath(text, &path, &error)) << text;
    // Skips the path's count and the single component's length byte.
    EXPECT_EQ(Bytes(path.begin() + 2, path.end()), component) << text;
  }
}
