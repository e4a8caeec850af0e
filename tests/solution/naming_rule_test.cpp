#include "solution/naming_rule.h"

#include <cstring>
#include <string>

#include "common/app_test_env.h"
#include "fslayer/counted_string.h"
#include "solution/file_list.h"
#include "solution/solution_extension.h"
#include "solution/solution_state.h"

namespace {

std::string Text(const uint8_t* counted) {
  return std::string(reinterpret_cast<const char*>(counted + 1), counted[0]);
}

// ReplaceExtension takes no extension argument but uses the one set in the solution, so that is
// set first, and again for each case.
std::string Replaced(const char* name, const char* extension) {
  SetSolutionExtension(extension);
  Str255 in;
  Str255 out;
  OSSetStr(in, name);
  ReplaceExtension(in, true, out);
  return Text(out);
}

}  // namespace

TEST(NamingRule, ReplaceExtension) {
  const struct {
    const char* name;
    const char* extension;
    const char* expected;
  } cases[] = {
      {"Sales.qb5", "USR", "Sales.USR"},
      {"Sales", "USR", "Sales.USR"},
      {"Report.html", "USR", "Report.html.USR"},
      {"Sales.qb5", "", "Sales"},
      {"Sales.", "USR", "Sales.USR"},
      {"", "USR", ".USR"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Replaced(c.name, c.extension), c.expected) << c.name << " + " << c.extension;
  }
}

TEST(NamingRule, StripExtensionLooksAtTheLastFourCharactersOnly) {
  const struct {
    const char* name;
    bool dropDot;
    const char* expected;
  } cases[] = {
      {"Sales.qb5", false, "Sales."},
      {"Sales.qb5", true, "Sales"},
      {"Report.html", true, "Report.html"},
      {"a.b", true, "a"},
      {".qb5", false, "."},
      {"NoDot", true, "NoDot"},
  };
  for (const auto& c : cases) {
    Str255 name;
    OSSetStr(name, c.name);
    StripExtension(name, c.dropDot);
    EXPECT_EQ(Text(name), c.expected) << c.name;
  }
  // A full 255-character name whose last character is the dot is left whole and in bounds.
  Str255 full;
  std::memset(full + 1, 'a', 254);
  full[255] = '.';
  full[0] = 255;
  StripExtension(full, false);
  EXPECT_EQ(full[0], 255);
}

// "x.qb5" is the shortest text that is stripped. ".qb5" stays whole, as nothing would be left of
// the name. Upper and lower case count as the same.
TEST(NamingRule, StripQB5ExtensionNeedsFiveCharacters) {
  const struct {
    const char* text;
    const char* expected;
  } cases[] = {{"Sales.qb5", "Sales"}, {"Sales.QB5", "Sales"}, {"Sales.qb", "Sales.qb"},
               {".qb5", ".qb5"},       {"x.qb5", "x"},         {"Sales.qb6", "Sales.qb6"}};
  for (const auto& c : cases) {
    char text[32];
    std::strcpy(text, c.text);
    // The text is shortened in place, hence the writable copy.
    StripQB5Extension(text);
    EXPECT_STREQ(text, c.expected) << c.text;
  }
}

using OutputNames = AppTest;

TEST_F(OutputNames, FollowTheRenameAndTheExtensionMode) {
  ASSERT_TRUE(Start());
  ASSERT_EQ(AddSolutionFile(nullptr, DataPath("Sales.qb5").c_str()), kNoErr);
  SolutionDescription& s = Solution();
  Str255 name;
  Str255 out;
  OSSetStr(name, "Sales.qb5");
  const struct {
    int16_t mode;
    uint8_t runtime;
    uint8_t rename;
    const char* renamed;
    // In keep mode the runtime switch alone brings in the solution's extension. A new name takes
    // the place of the old one, and "Orders.qb" comes through remove mode whole.
    const char* expected;
  } cases[] = {
      {kExtensionKeep, 0, 0, "", "Sales.qb5"},
      {kExtensionKeep, 1, 0, "", "Sales.USR"},
      {kExtensionAdd, 0, 0, "", "Sales.USR"},
      {kExtensionRemove, 0, 0, "", "Sales"},
      {kExtensionRemove, 0, 1, "Orders.qb", "Orders.qb"},
      {kExtensionKeep, 0, 1, "Stock", "Stock"},
      {kExtensionKeep, 0, 0, "Stock", "Sales.qb5"},  // rename off ignores the slot
  };
  SetSolutionExtension("USR");
  for (const auto& c : cases) {
    s.extensionMode = c.mode;
    s.createRuntime = c.runtime;
    s.renameFiles = c.rename;
    RenamedName* names = LockRenamedNames();
    // The slot is rewritten for each case, with an empty text as well, so a name from the case
    // before cannot carry over.
    StoreCountedField(names[0].text, 254, reinterpret_cast<const uint8_t*>(c.renamed),
                      static_cast<int32_t>(std::strlen(c.renamed)), true);
    UnlockRenamedNames();
    OutputFileName(name, 0, true, out);
    EXPECT_EQ(Text(out), c.expected) << c.mode << " " << c.renamed;
  }
}
