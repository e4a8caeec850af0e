// A value replaced by one of another length: the old entry is deleted and the new one
// inserted. An entry too large for any node (with the openers of the directories it lies in)
// is refused, and that must happen before the old entry goes, or the put loses the value it
// was asked to replace.
#include <gtest/gtest.h>

#include <string>

#include "engine_test_env.h"

namespace {

using fixture::Bytes;

class ReplacementFitTest : public EngineTest {};

TEST_F(ReplacementFitTest, AReplacementThatCannotBeStoredKeepsTheOldValue) {
  const Bytes key(40, 'a');  // header 41 bytes; a value of n > 255 bytes takes n + 3 more
  const struct {
    const char* what;
    Bytes path;
    size_t replacement;
    bool stored;
  } kCases[] = {
      {"at the top level, exactly a node", Path({key}), 966, true},
      {"at the top level, a byte too many", Path({key}), 967, false},
      {"far too large", Path({key}), 1000, false},
      // The opener of d (2 bytes) goes into the prefix of any node that holds the entry.
      {"inside d, what fits at the top level", Path({{'d'}, key}), 966, false},
      {"inside d, two bytes less", Path({{'d'}, key}), 964, true},
  };
  int n = 0;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    const EngineId id = Create("fit" + std::to_string(n++) + ".qb5");
    ASSERT_NE(id, 0);
    PutRaw(id, Path({{'k'}}), Bytes(10, 1));
    PutRaw(id, c.path, Bytes(1, 7));
    PutRaw(id, Path({{'z'}}), Bytes(10, 2));
    PutRaw(id, c.path, Bytes(c.replacement, 9));
    Bytes value;
    ASSERT_TRUE(Get(id, c.path, &value)) << "the put lost the entry";
    EXPECT_EQ(value, c.stored ? Bytes(c.replacement, 9) : Bytes(1, 7));
    EXPECT_TRUE(Get(id, Path({{'k'}}), &value) && value == Bytes(10, 1));
    EXPECT_TRUE(Get(id, Path({{'z'}}), &value) && value == Bytes(10, 2));
    std::string findings;
    EXPECT_EQ(Findings(id, &findings), 0) << findings;
    EXPECT_FALSE(LocalIsDamaged(id));
    LocalFreeId(id);
  }
}

}  // namespace
