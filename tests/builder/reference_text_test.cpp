// The texts the rewrite and its plan take from a reference's values, on values cut short, with
// a length byte larger than the value, paths ending in ":" or without one, and names longer
// than a counted string holds.
#include "builder/update/reference_text.h"

#include <gtest/gtest.h>

#include <string>

#include "fslayer/counted_string.h"

namespace {

const uint8_t* Bytes(const std::string& s) {
  return reinterpret_cast<const uint8_t*>(s.data());
}

std::string Text(const uint8_t* counted) {
  return {reinterpret_cast<const char*>(counted + 1), counted[0]};
}

int32_t Length(const std::string& s) {
  return static_cast<int32_t>(s.size());
}

TEST(ReferenceText, TheNamePartIsCutToWhatTheValueHolds) {
  struct Case {
    const char* what;
    std::string value;
    std::string name;
  };
  const Case cases[] = {
      {"a whole counted name", std::string("\x09Stock.qb5", 10), "Stock.qb5"},
      {"a length byte past the value", std::string("\x20Stock", 6), "Stock"},
      {"bytes after the name", std::string("\x05Stock.qb5", 10), "Stock"},
      {"a length byte alone", std::string("\x07", 1), ""},
      {"an empty name", std::string("\x00", 1), ""},
      {"no bytes", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Str255 name;
    name[0] = 99;
    NamePartOf(c.value.empty() ? nullptr : Bytes(c.value), Length(c.value), name);
    EXPECT_EQ(Text(name), c.name);
  }
}

TEST(ReferenceText, APathGivesTheNameAfterItsLastColonAndKeepsWhatIsBefore) {
  struct Case {
    std::string path;
    bool hasName;
    std::string name;  // after the last ":"
    int32_t kept;      // the bytes a new name keeps
  };
  const Case cases[] = {
      {"Disk:Folder:Stock.qb5", true, "Stock.qb5", 12},
      {":Stock.qb5", true, "Stock.qb5", 1},
      {"Disk:Folder:", true, "", 12},
      {"Stock.qb5", false, "", 0},
      {"", false, "", 0},
      {"A:" + std::string(300, 'n'), true, std::string(255, 'n'), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.substr(0, 30));
    Str255 name;
    OSSetStr(name, "untouched");
    EXPECT_EQ(NameAfterLastColon(Bytes(c.path), Length(c.path), name), c.hasName);
    EXPECT_EQ(Text(name), c.hasName ? c.name : "untouched");
    EXPECT_EQ(KeptPathLength(Bytes(c.path), Length(c.path)), c.kept);
  }
}

TEST(ReferenceText, AValueThatCouldNotBeLockedHasNoNameAndKeepsNothing) {
  Str255 name;
  OSSetStr(name, "untouched");
  EXPECT_FALSE(NameAfterLastColon(nullptr, 12, name));
  EXPECT_EQ(Text(name), "untouched");
  EXPECT_EQ(KeptPathLength(nullptr, 12), 0);
  NamePartOf(nullptr, 12, name);
  EXPECT_EQ(name[0], 0);
}

}  // namespace
