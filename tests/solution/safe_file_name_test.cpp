/*
 * Checks that a name is rewritten in place so that separators, dot names and reserved device names
 * do not survive, even in a full buffer.
 */
#include "solution/safe_file_name.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(SafeFileName, KeepsValuesInsideTheChosenLocation) {
  const struct {
    const char* value;
    const char* expected;
  } cases[] = {
      {"Sales", "Sales"},
      {"", ""},
      {"..", "_"},
      {" . ", "_"},
      {"..\\..\\Windows", ".._.._Windows"},
      {"../etc/passwd", ".._etc_passwd"},
      {"C:evil", "C_evil"},
      {"a\"b*c?d<e>f|g", "a_b_c_d_e_f_g"},
      {"CON", "_CON"},
      {"con.txt", "_con.txt"},
      {"Nul", "_Nul"},
      {"AUX .qb5", "_AUX .qb5"},
      {"COM1", "_COM1"},
      {"lpt9.USR", "_lpt9.USR"},
      {"COM0", "COM0"},
      {"CONSOLE", "CONSOLE"},
      {"LPT", "LPT"},
      {"x.CON", "x.CON"},
  };
  for (const auto& c : cases) {
    char text[64];
    std::strcpy(text, c.value);
    MakeSafeFileName(text, sizeof text);
    EXPECT_STREQ(text, c.expected) << "'" << c.value << "'";
  }
}

TEST(SafeFileName, AReservedNameInAFullBufferGivesUpItsLastCharacter) {
  // The size passed is 4, room for three characters and the end zero. The added underscore
  // therefore pushes out the N.
  char text[5] = "PRN";
  MakeSafeFileName(text, 4);
  EXPECT_STREQ(text, "_PR");
}
