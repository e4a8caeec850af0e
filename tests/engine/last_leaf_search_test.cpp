// The search of a Put from the leaf the last Put ended in must build the very file the search
// from the root builds. Each case runs one series of operations on a file alone, where
// consecutive Puts may take the last leaf, and on two files in turn, where every Put goes
// from the root, and compares the bytes.
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "common/scratch_folder.h"
#include "engine/model_harness.h"
#include "engine/read/last_leaf.h"
#include "engine/structure_check.h"
#include "engine_test_env.h"
#include "fslayer/file_specs.h"

namespace {

using fixture::Bytes;

struct Op {
  enum Kind { kPut, kDelete, kGet } kind;
  Bytes path;
  Bytes value;
};

// "k000000000000042" and the like; `after` may add one byte behind the number.
Bytes Key(const char* prefix, int i, const char* after = "") {
  char text[40];
  std::snprintf(text, sizeof text, "%s%015d%s", prefix, i, after);
  return Bytes(text, text + std::strlen(text));
}

// A key path of the components. (engine_test_env.h's Path would do, but GCC 12 at -O3 sees
// a false array bound in it when it is inlined here.)
Bytes KeyPath(const std::vector<Bytes>& components) {
  Bytes path;
  path.reserve(128);
  path.push_back(0);
  for (const Bytes& c : components) {
    path.push_back(static_cast<uint8_t>(c.size()));
    for (uint8_t b : c) {
      path.push_back(b);
    }
  }
  path[0] = static_cast<uint8_t>(path.size() - 1);
  return path;
}

// A directory's key: just after Key("k", i), before Key("k", i + 1).
Bytes DirectoryKey(int i) {
  return Key("k", i, "z");
}

Bytes Value(int i, size_t size) {
  Bytes v(size);
  for (size_t j = 0; j < size; ++j) {
    v[j] = static_cast<uint8_t>(i * 7 + j);
  }
  return v;
}

// Series of operations. Keys "k..." go in ascending order; the others land before the last
// leaf, inside it, or open directories at its edges.
std::vector<Op> AscendingOnly() {
  std::vector<Op> ops;
  for (int i = 0; i < 4000; ++i) {
    ops.push_back({Op::kPut, KeyPath({Key("k", i)}), Value(i, 50)});
  }
  return ops;
}

std::vector<Op> AscendingWithOthersBetween() {
  std::vector<Op> ops;
  std::mt19937 random(7);
  for (int i = 0; i < 4000; ++i) {
    ops.push_back({Op::kPut, KeyPath({Key("k", i)}), Value(i, 10 + i % 60)});
    const int earlier = static_cast<int>(random() % static_cast<unsigned>(i + 1));
    switch (i % 13) {
      case 1:  // a key before every other: outside the last leaf
        ops.push_back({Op::kPut, KeyPath({Key("a", i)}), Value(i, 30)});
        break;
      case 3:  // the same key again, same length: replaced in place
        ops.push_back({Op::kPut, KeyPath({Key("k", i)}), Value(i + 1, 10 + i % 60)});
        break;
      case 5:  // the same key with another length: deleted and inserted again
        ops.push_back({Op::kPut, KeyPath({Key("k", i)}), Value(i + 2, 5)});
        break;
      case 7:
        ops.push_back({Op::kDelete, KeyPath({Key("k", earlier)}), {}});
        break;
      case 9:
        ops.push_back({Op::kGet, KeyPath({Key("k", earlier)}), {}});
        break;
      case 11:  // a directory under an earlier (deleted) key, a key before the last leaf
        ops.push_back({Op::kPut, KeyPath({Key("k", earlier), Key("x", i)}), {}});
        ops.push_back({Op::kPut, KeyPath({Key("j", i)}), Value(i, 200)});
        break;
      default:
        break;
    }
  }
  return ops;
}

// Directories whose contents span leaves, among the ascending keys: a leaf may begin inside
// one (its context prefix), begin with an opener, or end in the middle of one.
std::vector<Op> AscendingAroundDirectories() {
  std::vector<Op> ops;
  for (int i = 0; i < 3000; ++i) {
    ops.push_back({Op::kPut, KeyPath({Key("k", i)}), Value(i, 40)});
    if (i % 20 == 10) {
      // A directory of 5 to 45 entries, then a key just before it: that Put's leaf may end
      // inside the directory, which the next ascending key has to pass.
      for (int j = 0; j < 5 + i % 41; ++j) {
        ops.push_back({Op::kPut, KeyPath({DirectoryKey(i), Key("d", j)}), Value(j, 40)});
      }
      ops.push_back({Op::kPut, KeyPath({Key("k", i, "m")}), Value(i, 20)});
    }
    if (i % 100 == 80) {  // more entries in a directory now behind the last leaf
      ops.push_back({Op::kPut, KeyPath({DirectoryKey(i - 30), Key("e", i)}), Value(i, 40)});
    }
    if (i % 500 == 499) {  // a directory across several leaves removed: its nodes are freed
      ops.push_back({Op::kDelete, KeyPath({DirectoryKey(i - 449)}), {}});
    }
  }
  return ops;
}

// A directory at the end that spans leaves, a Put at its start (so the last Put's leaf ends
// inside the directory), then a greater key, which must pass the whole directory.
std::vector<Op> AscendingAfterAnOpenDirectory() {
  std::vector<Op> ops;
  for (int i = 0; i < 2000; ++i) {
    ops.push_back({Op::kPut, KeyPath({Key("k", i)}), Value(i, 40)});
    if (i % 50 == 25) {
      for (int j = 0; j < 3 + (i / 50) % 18; ++j) {
        ops.push_back({Op::kPut, KeyPath({DirectoryKey(i), Key("d", j)}), Value(j, 40)});
      }
      ops.push_back({Op::kPut, KeyPath({DirectoryKey(i), Key("a", i)}), Value(i, 30)});
    }
  }
  return ops;
}

// Ascending keys inside directories, the way records are stored below a directory of their
// kind: one directory after another, a second level below some keys, entries put again in an
// earlier directory now and then, and closers of several directories ending the leaves.
std::vector<Op> AscendingInsideDirectories() {
  std::vector<Op> ops;
  for (int d = 0; d < 6; ++d) {
    const Bytes directory = Key("t", d);
    for (int i = 0; i < 700; ++i) {
      ops.push_back({Op::kPut, KeyPath({directory, Key("r", i)}), Value(i, 20 + i % 90)});
      if (i % 97 == 50) {
        for (int j = 0; j < 12; ++j) {
          ops.push_back(
              {Op::kPut, KeyPath({directory, Key("r", i, "z"), Key("s", j)}), Value(j, 60)});
        }
      }
      if (d > 0 && i % 61 == 7) {
        ops.push_back({Op::kPut, KeyPath({Key("t", d - 1), Key("r", 700 + i)}), Value(i, 30)});
      }
      if (i % 53 == 11) {
        ops.push_back({Op::kDelete, KeyPath({directory, Key("r", i / 2)}), {}});
      }
    }
  }
  return ops;
}

// Values big enough that a split keeps the new entry on the left when it fits there.
std::vector<Op> AscendingBigValues() {
  std::vector<Op> ops;
  for (int i = 0; i < 1500; ++i) {
    ops.push_back({Op::kPut, KeyPath({Key("k", i)}), Value(i, i % 3 == 0 ? 300 : 230)});
  }
  return ops;
}

class LastLeafSearchTest : public EngineTest {
 protected:
  static void Apply(EngineId id, const Op& op) {
    uint8_t buffer[1100];
    int32_t length = static_cast<int32_t>(op.value.size());
    if (op.kind == Op::kPut) {
      LocalPut(id, op.path.data(), op.value.data(), &length);
    } else if (op.kind == Op::kDelete) {
      (void)LocalDelete(id, op.path.data());  // the op may name an absent key
    } else {
      (void)LocalGet(id, op.path.data(), buffer, &length);  // the op may name an absent key
    }
  }
};

TEST_F(LastLeafSearchTest, BuildsTheFileTheRootSearchBuilds) {
  struct Case {
    const char* what;
    std::function<std::vector<Op>()> ops;
  };
  const Case cases[] = {
      {"ascending keys", AscendingOnly},
      {"ascending keys with others between", AscendingWithOthersBetween},
      {"ascending keys around directories", AscendingAroundDirectories},
      {"ascending keys after a directory open at a leaf's end", AscendingAfterAnOpenDirectory},
      {"ascending keys inside directories", AscendingInsideDirectories},
      {"ascending keys with big values", AscendingBigValues},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<Op> ops = c.ops();
    const std::string alone = "alone" + std::to_string(n) + ".qb5";
    const std::string first = "first" + std::to_string(n) + ".qb5";
    const std::string second = "second" + std::to_string(n) + ".qb5";
    ++n;

    // A Put into a third or fourth file between any two operations makes its leaf the last
    // one, so the references are built by root searches alone (a refused Put or a lookup
    // would leave the last leaf as it was), and those Puts take no shortcut either.
    const EngineId a = Create(first);
    const EngineId b = Create(second);
    const EngineId other[2] = {Create("other" + std::to_string(n) + ".qb5"),
                               Create("another" + std::to_string(n) + ".qb5")};
    const Op elsewhere{Op::kPut, KeyPath({Key("o", 0)}), Value(0, 8)};
    const uint32_t before = LastLeafSearchCount();
    for (const Op& op : ops) {
      Apply(a, op);
      Apply(other[0], elsewhere);
      Apply(b, op);
      Apply(other[1], elsewhere);
    }
    EXPECT_EQ(LastLeafSearchCount(), before) << "the reference took the shortcut";
    LocalFreeId(a);
    LocalFreeId(b);
    LocalFreeId(other[0]);
    LocalFreeId(other[1]);

    const EngineId id = Create(alone);
    for (const Op& op : ops) {
      Apply(id, op);
    }
    EXPECT_GT(LastLeafSearchCount(), before + ops.size() / 4) << "the shortcut was not taken";
    EXPECT_EQ(CheckDatabaseStructure(id, nullptr, nullptr, nullptr), 0);
    LocalFreeId(id);

    const Bytes reference = ReadBytes(first);
    EXPECT_EQ(ReadBytes(second), reference);
    EXPECT_TRUE(ReadBytes(alone) == reference) << "the files differ";
  }
}

// The model run with runs of ascending Puts among its other operations (deletions, directories,
// big values, pointers, squeezes, compactions, reopening): every answer matches the model.
TEST(LastLeafModelTest, AscendingRunsAmongOtherOperationsMatchTheModel) {
  const ScratchFolder folder("engine-last-leaf-model");
  ASSERT_FALSE(folder.path().empty()) << "no scratch folder could be made";
  const uint32_t before = LastLeafSearchCount();
  for (uint32_t seed : {11u, 12u, 13u}) {
    ModelRunConfig config;
    config.seed = seed;
    config.operations = 1500;
    config.checkEvery = 100;
    config.maxEntries = 1500;
    config.ascendingRunsPerMille = 15;
    config.directory = folder.path().string() + kPathSeparator;
    const ModelRunResult result = RunModel(config);
    ASSERT_TRUE(result.ok) << result.failure;
  }

  EXPECT_GT(LastLeafSearchCount(), before + 1000) << "the shortcut was seldom taken";
}

}  // namespace
