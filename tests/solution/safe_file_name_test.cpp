/*
 * Checks three functions that rewrite a C string in place: one for a whole file name, one for the
 * end of a name and one for an extension. Each table row is copied into a writable buffer, passed
 * to the function and compared with the expected text.
 */
#include "solution/safe_file_name.h"

#include <gtest/gtest.h>

#include <cstring>

// A name of dots and blanks alone shrinks to one "_", while otherwise characters are replaced one
// for one: in "..\..\Windows" the two leading dots and the backslash give "___", the inner dots
// stay. Device names count up to the first dot, ignoring blanks before it, and get a "_" in front.
TEST(SafeFileName, KeepsValuesInsideTheChosenLocation) {
  const struct {
    const char* value;
    const char* expected;
  } cases[] = {
      {"Sales", "Sales"},
      {"", ""},
      {"..", "_"},
      {" . ", "_"},
      {"..\\..\\Windows", "___.._Windows"},
      {"../etc/passwd", "___etc_passwd"},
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
      // Names a listing shows as they are: no control character, no dot at the start.
      {"../escaped", "___escaped"},
      {".hidden", "_hidden"},
      {"Sales.", "Sales."},
      {" Sales", " Sales"},
      {"a..b", "a..b"},
      {"Sa\x1b[31mles", "Sa_[31mles"},
      {"Sa\tl\re\ns\x7f", "Sa_l_e_s_"},
      {"\x01\x1f", "__"},
      {"Caf\xe9 \x80", "Caf\xe9 \x80"},
      {"CON.", "_CON."},
      {"CON .qb5", "_CON .qb5"},
  };
  for (const auto& c : cases) {
    char text[64];
    std::strcpy(text, c.value);
    MakeSafeFileName(text, sizeof text);
    EXPECT_STREQ(text, c.expected) << "'" << c.value << "'";
  }
}

// "_PRN" and its terminating zero need 5 bytes but the size passed is 4, so the N is dropped.
TEST(SafeFileName, AReservedNameInAFullBufferGivesUpItsLastCharacter) {
  char text[5] = "PRN";
  MakeSafeFileName(text, 4);
  EXPECT_STREQ(text, "_PR");
}

// A new name ends the file's name: a dot or blank at its end would be dropped by Windows.
TEST(SafeFileName, ANameThatEndsAFileNameEndsInNeitherADotNorABlank) {
  // Each dot or blank of the trailing run is replaced, so "Sales. ." ends in three underscores,
  // while the dot inside "Sales.qb5" stays.
  const struct {
    const char* value;
    const char* expected;
  } cases[] = {
      {"Sales.", "Sales_"},
      {"Sales ", "Sales_"},
      {"Sales. .", "Sales___"},
      {"Sales.qb5", "Sales.qb5"},
      {"", ""},
  };
  for (const auto& c : cases) {
    char text[64];
    std::strcpy(text, c.value);
    MakeSafeNameEnd(text);
    EXPECT_STREQ(text, c.expected) << "'" << c.value << "'";
  }
}

// Unlike in a file name, a leading dot is kept here: ".US" stays as it is.
TEST(SafeFileName, AnExtensionEndsInNeitherADotNorABlank) {
  const struct {
    const char* value;
    const char* expected;
  } cases[] = {
      {"USR", "USR"}, {"U.", "U_"},    {"U ", "U_"}, {". .", "___"},
      {".US", ".US"}, {"U\x1b", "U_"}, {"U*", "U_"}, {"", ""},
  };
  for (const auto& c : cases) {
    char text[8];
    std::strcpy(text, c.value);
    MakeSafeExtension(text);
    EXPECT_STREQ(text, c.expected) << "'" << c.value << "'";
  }
}
