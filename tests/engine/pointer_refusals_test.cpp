// The pointer makers never take an owner id in the pointer's place: the owner's database
// would stay open with no id left to reach or close it.
#include <cstring>
#include <string>

#include "engine/id_table.h"
#include "engine_test_env.h"

namespace {

using fixture::Bytes;

// Each test builds real database files and judges the pointer makers by what the ids can still do
// afterwards. An owner here is the id that LocalCreate bound to its file; a pointer is an id that
// a pointer maker bound to a directory.
class PointerRefusalsTest : public EngineTest {
 protected:
  // Returns the owner of a new database holding one value at D/x. D exists only because that value
  // lies beneath it.
  EngineId CreateWithDirectory(const std::string& name, const char* value) {
    EngineId id = 0;
    LocalGetNewId(&id);
    EXPECT_EQ(LocalCreate(id, SpecFor(name), NewRecord()), kNoErr);
    const int32_t length = static_cast<int32_t>(std::strlen(value));
    LocalPut(id, Path({{'D'}, {'x'}}).data(), value, &length);
    return id;
  }
  // The text "(none)" stands for a missing entry, so a lost binding shows up as a readable
  // mismatch with "in a" or "in b".
  static std::string Value(EngineId id, const Bytes& path) {
    uint8_t value[1024];
    int32_t length = 0;
    if (!LocalGet(id, path.data(), value, &length)) {
      return "(none)";
    }
    return std::string(value, value + length);
  }
  // True for a directory without a value of its own: length 0 and a first byte of 2. Length starts
  // at -1 so that a call leaving it untouched cannot pass. The lookup also makes D the id's
  // current entry, which the pointer makers below start from.
  static bool LookUpDirectory(EngineId id, const Bytes& path) {
    uint8_t value[1024];
    int32_t length = -1;
    return LocalGet(id, path.data(), value, &length) && length == 0 && value[0] == 2;
  }
};

TEST_F(PointerRefusalsTest, AnOwnerIsNeverMadeAPointer) {
  const Bytes dir = Path({{'D'}});
  struct Attempt {
    const char* what;
    // Set only for LocalGetPtr, whose answer is stored in result. The other calls give no answer
    // here, so their refusal shows only in the unchanged id entries.
    bool refusedWithFalse;
    void (*run)(EngineId owner, EngineId other, const Bytes& dir, bool* result);
  };
  const Attempt attempts[] = {
      {"get-ptr from another file's owner", true,
       [](EngineId owner, EngineId other, const Bytes& d, bool* r) {
         *r = LocalGetPtr(other, d.data(), owner);
       }},
      {"get-ptr through itself", true,
       [](EngineId owner, EngineId, const Bytes& d, bool* r) {
         *r = LocalGetPtr(owner, d.data(), owner);
       }},
      {"set-ptr from another file's owner", false,
       [](EngineId owner, EngineId other, const Bytes&, bool*) { LocalSetPtr(other, owner); }},
      {"set-ptr through itself", false,
       [](EngineId owner, EngineId, const Bytes&, bool*) { LocalSetPtr(owner, owner); }},
      {"put-ptr from another file's owner", false,
       [](EngineId owner, EngineId other, const Bytes& d, bool*) {
         LocalPutPtr(other, d.data(), owner);
       }},
      {"put-ptr through itself", false,
       [](EngineId owner, EngineId, const Bytes& d, bool*) {
         LocalPutPtr(owner, d.data(), owner);
       }},
      {"copy-ptr of another file's owner", false,
       [](EngineId owner, EngineId other, const Bytes&, bool*) { LocalCopyPtr(other, owner); }},
  };
  int round = 0;
  for (const Attempt& attempt : attempts) {
    SCOPED_TRACE(attempt.what);
    ++round;
    // Fresh files each round (a1 and b1, then a2 and b2) keep one attempt from affecting the next.
    const EngineId a = CreateWithDirectory("a" + std::to_string(round), "in a");
    const EngineId b = CreateWithDirectory("b" + std::to_string(round), "in b");
    // Fetched while the id is still bound, because the handle is checked after LocalClose.
    OpenFileRecord* fileA = LocalGetFilePtr(a);
    ASSERT_NE(fileA, nullptr);
    // Both ids stand on the directory, so that a pointer made from them would point into it.
    ASSERT_TRUE(LookUpDirectory(a, dir));
    ASSERT_TRUE(LookUpDirectory(b, dir));
    IdEntry ownerBefore;
    IdEntry otherBefore;
    // Snapshots come after the lookups, which themselves change the entries. Copying raw bytes
    // keeps any padding equal for memcmp.
    std::memcpy(&ownerBefore, IdEntryOf(a), sizeof ownerBefore);
    std::memcpy(&otherBefore, IdEntryOf(b), sizeof otherBefore);
    bool result = false;
    attempt.run(a, b, dir, &result);
    if (attempt.refusedWithFalse) {
      EXPECT_FALSE(result);
    }
    // Compared before Value runs, since its lookups would move the current entry and change the
    // bytes.
    EXPECT_EQ(std::memcmp(&ownerBefore, IdEntryOf(a), sizeof ownerBefore), 0);
    EXPECT_EQ(std::memcmp(&otherBefore, IdEntryOf(b), sizeof otherBefore), 0);
    EXPECT_EQ(Value(a, Path({{'D'}, {'x'}})), "in a");
    EXPECT_EQ(Value(b, Path({{'D'}, {'x'}})), "in b");
    LocalClose(a);  // the owner still closes its own file
    EXPECT_EQ(fileA->handle, kInvalidHandle);
    LocalFreeId(a);
    LocalFreeId(b);
  }
}

TEST_F(PointerRefusalsTest, UnboundIdsAndPointersAreStillTaken) {
  const Bytes dir = Path({{'D'}});
  const EngineId a = CreateWithDirectory("a", "in a");
  const EngineId b = CreateWithDirectory("b", "in b");
  EngineId pointer = 0;
  LocalGetNewId(&pointer);
  ASSERT_TRUE(LocalGetPtr(b, dir.data(), pointer));
  // The path is just x because the pointer's scope is D.
  EXPECT_EQ(Value(pointer, Path({{'x'}})), "in b");
  ASSERT_TRUE(LocalGetPtr(a, dir.data(), pointer));  // a pointer moves to the other file
  EXPECT_EQ(Value(pointer, Path({{'x'}})), "in a");
  EngineId copy = 0;
  LocalGetNewId(&copy);
  LocalCopyPtr(pointer, copy);
  EXPECT_EQ(LocalEqPtr(pointer, copy), 1);
  LocalClose(a);
  // Closing the owner unbinds the pointers into its file, the copy included.
  EXPECT_EQ(LocalGetFilePtr(pointer), nullptr);
  EXPECT_EQ(LocalGetFilePtr(copy), nullptr);
  LocalFreeId(copy);
  LocalFreeId(pointer);
  LocalFreeId(a);
  LocalFreeId(b);
}

}  // namespace
