/*
 * Checks the text helpers behind the wizard's name fields: whether a file name is acceptable, how
 * it is cleaned in place, and how a long text is shortened to fit.
 */
#include <gtest/gtest.h>

#include <string>

#include "wizard/name_text.h"

TEST(FileNameRules, CleanAndValidate) {
  struct Case {
    const char* typed;
    const char* cleaned;
    bool valid;
  } cases[] = {
      {"  Sales  ", "Sales", true},
      {"   ", "_", true},
      {"", "_", true},
      {"  My:File  ", "My_File", false},
      {"My/Runtime", "My_Runtime", false},
      {"a\"*/:<>?\\|b", "a_________b", false},
      {"Orders.qb5", "Orders.qb5", true},
  };
  for (const Case& c : cases) {
    char text[64];
    std::snprintf(text, sizeof text, "%s", c.typed);
    // Validity has to be asked first, because cleaning overwrites the buffer. Blank and empty
    // names count as valid here although cleaning turns them into "_".
    EXPECT_EQ(IsValidFileName(text), c.valid) << c.typed;
    CleanFileName(text);
    EXPECT_STREQ(text, c.cleaned) << c.typed;
  }
}

TEST(ElideText, ShortensAtCapacityLessThree) {
  char out[101];
  const std::string longPath(120, 'p');
  ElideText(longPath.c_str(), out, 100);
  // 97 characters and three dots make 100, and the terminating zero takes the last of the 101
  // bytes.
  EXPECT_EQ(std::string(out), std::string(97, 'p') + "...");

  ElideText(std::string(96, 'q').c_str(), out, 100);
  EXPECT_EQ(std::string(out), std::string(96, 'q'));
  // Reaching the limit marks the text as shortened, even when nothing follows.
  ElideText(std::string(97, 'r').c_str(), out, 100);
  EXPECT_EQ(std::string(out), std::string(97, 'r') + "...");

  // The buffer is dirtied first, so that an empty result proves the null case writes to it.
  out[0] = 'x';
  ElideText(nullptr, out, 100);
  EXPECT_STREQ(out, "");
}
