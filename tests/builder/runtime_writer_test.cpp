#include "builder/runtime/runtime_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "fake_payload_files.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Takes a std::string rather than a C string so that zero bytes given with an explicit length are
// kept.
Bytes Text(const std::string& text) {
  return Bytes(text.begin(), text.end());
}

// Gives each character as a 16-bit unit, low byte first. The high byte is always 0, so this suits
// only codes below 256: 0xE9 becomes E9 00.
Bytes Wide(const std::string& text) {
  Bytes wide;
  for (char c : text) {
    wide.push_back(static_cast<uint8_t>(c));
    wide.push_back(0);
  }
  return wide;
}

// A 31-character placeholder that starts with the marker text, then its 0 byte or unit.
Bytes NamePlaceholder(const std::string& marker, bool wide) {
  std::string text = marker;
  while (text.size() < 31) {
    // The filler depends on the position, so leftovers of the placeholder would show after a short
    // name. A 9-character marker is followed by 'j' (9 letters after 'a').
    text += static_cast<char>('a' + text.size() % 26);
  }
  Bytes bytes = wide ? Wide(text) : Text(text);
  bytes.insert(bytes.end(), wide ? 2 : 1, 0);
  return bytes;
}

// Only the seven leading bytes identify the record; the rest is zero. 'Y' is 89, the same first
// byte that the test values have.
Bytes RecordPlaceholder() {
  Bytes record(kOptionsRecordSize, 0);
  const uint8_t head[] = {'Y', 0, 4, 'U', 'F', 'S', 'T'};
  std::memcpy(record.data(), head, sizeof head);
  return record;
}

// The placeholders a stand-in executable carries, each after some filler; `at` receives
// where each starts.
struct Layout {
  // Offsets rather than pointers, as the image may move in memory while it grows. The record and
  // the names need separate entries because each kind of slot is checked in its own encoding and
  // padding.
  size_t library, extUpper, extLower, wideUpper, wideLower, primary, nameHeld, wideName, wideBlank,
      nameWindows, record;
};

Bytes StandInImage(Layout* at) {
  Bytes image = Text("MZ stand-in ");
  // The dashes keep neighbouring placeholders apart, and the offset is taken after them, so it
  // names the first byte of the piece itself.
  auto place = [&image](const Bytes& piece) {
    image.insert(image.end(), {'-', '-', '-'});
    const size_t offset = image.size();
    image.insert(image.end(), piece.begin(), piece.end());
    return offset;
  };
  at->library = place(Text("QBRSRC.DLL"));
  // The explicit length of 5 keeps the zero byte after the extension. Without it the constructor
  // would stop at that byte, and NarrowAt would read on into the following dashes.
  at->extUpper = place(Text(std::string(".USR\0", 5)));
  at->extLower = place(Text(std::string(".usr\0", 5)));
  at->wideUpper = place(Wide(std::string(".USR\0", 5)));
  at->wideLower = place(Wide(std::string(".usr\0", 5)));
  at->primary = place(NamePlaceholder("UFSS56789", false));
  at->nameHeld = place(NamePlaceholder("UFSN567890", false));
  at->wideName = place(NamePlaceholder("UFSN567890", true));
  at->wideBlank = place(NamePlaceholder("UFSB567890", true));
  at->nameWindows = place(NamePlaceholder("UFSNN6789", false));
  at->record = place(RecordPlaceholder());
  // Bytes after the record keep its slot from being the last thing in the payload.
  place(Text("end"));
  return image;
}

// Reads up to the first zero byte, so a match also shows that the text is terminated where it
// should be. There must be a zero somewhere after the offset.
std::string NarrowAt(const Bytes& file, size_t offset) {
  return std::string(reinterpret_cast<const char*>(&file[offset]));
}

// The range is not checked: offset plus length must lie within the file.
Bytes Slice(const Bytes& file, size_t offset, size_t length) {
  return Bytes(file.begin() + static_cast<ptrdiff_t>(offset),
               file.begin() + static_cast<ptrdiff_t>(offset + length));
}

class RuntimeWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UseFakePayloadWorld(&world);
    SetValues("Sales Solution", "Sales.ABC", "ABC");
    values.optionsRecord[0] = 89;
    // Since 7 is odd, no two of these positions get the same value, even though the products wrap
    // at 256 (index 37 gives 259, stored as 3). A record copied with a shift would therefore not
    // compare equal.
    for (int i = 2; i < kOptionsRecordSize; ++i) {
      values.optionsRecord[i] = static_cast<uint8_t>(i * 7);
    }
    values.optionsRecord[kOptionsPrimaryFlagOffset] = 1;  // as in the primary file's copy
    std::strcpy(folder.directory, "solution-folder/");
  }
  // The world is a member of the fixture and dies with it, so the fake operations must not keep
  // pointing at it.
  void TearDown() override { UseFakePayloadWorld(nullptr); }

  // Stores the three names as counted strings, a length byte followed by the text with no
  // terminator. The length must fit in one byte and the text in its field.
  void SetValues(const std::string& name, const std::string& primary, const std::string& ext) {
    auto counted = [](uint8_t* out, const std::string& text) {
      out[0] = static_cast<uint8_t>(text.size());
      std::memcpy(out + 1, text.data(), text.size());
    };
    counted(values.solutionName, name);
    counted(values.primaryOutputName, primary);
    counted(values.typedExtension, ext);
  }

  // Every resource gets a small payload of its own so that each file can be told apart.
  void GiveEveryResourceAPayload() {
    for (int16_t n = 1; n <= kPayloadCount; ++n) {
      world.payloads[n] = Text("payload " + std::to_string(n));
    }
  }

  OSErr WriteAll() {
    RuntimeWriterSetup setup = FakeWriterSetup(&values, &folder);
    return WriteRuntimeEngine(&setup);
  }

  // Writes a single payload under a name of the test's choosing, without the phase numbers, output
  // names and failure rules of WriteRuntimeEngine. The name stays in the folder spec after the
  // call.
  OSErr WriteOne(int16_t resource, const std::string& name) {
    RuntimeWriterSetup setup = FakeWriterSetup(&values, &folder);
    folder.name[0] = static_cast<uint8_t>(name.size());
    std::memcpy(folder.name + 1, name.data(), name.size());
    return WritePayloadFile(&setup, &folder, resource);
  }

  FakePayloadWorld world;
  RuntimeStampValues values;
  FileSpec folder{};
};

TEST_F(RuntimeWriterTest, StampsTheSolutionIntoTheExecutableAndTheUserLibrary) {
  Layout at;
  world.payloads[1] = StandInImage(&at);
  world.payloads[2] = StandInImage(&at);
  ASSERT_EQ(WriteAll(), kNoErr);

  for (const char* name : {"Sales Solution.EXE", "QB_ABC.DLL"}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(world.files.count(name), 1u);
    const Bytes& file = world.files[name];
    // Both resources were given the same image, so the size of payload 1 holds for both files.
    ASSERT_EQ(file.size(), world.payloads[1].size());
    // The library name fills its 10-byte slot completely and dashes follow, so it is compared by
    // length and not up to a zero byte.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&file[at.library]), 10), "QB_ABC.DLL");
    EXPECT_EQ(NarrowAt(file, at.extUpper), ".ABC");
    // The lower-case placeholder receives the extension as typed, in capitals; its case is not
    // carried over.
    EXPECT_EQ(NarrowAt(file, at.extLower), ".ABC");
    EXPECT_EQ(Slice(file, at.wideUpper, 10), Wide(std::string(".ABC\0", 5)));
    EXPECT_EQ(Slice(file, at.wideLower, 10), Wide(std::string(".ABC\0", 5)));
    EXPECT_EQ(NarrowAt(file, at.primary), "Sales.ABC");
    EXPECT_EQ(NarrowAt(file, at.nameHeld), "Sales Solution");
    EXPECT_EQ(NarrowAt(file, at.nameWindows), "Sales Solution");
    Bytes record(values.optionsRecord, values.optionsRecord + kOptionsRecordSize);
    // The values hold 1 here, but the stamped record must hold 0, while all its other bytes are
    // copied unchanged.
    record[kOptionsPrimaryFlagOffset] = 0;
    EXPECT_EQ(Slice(file, at.record, kOptionsRecordSize), record);
    // The bytes around the slots are the payload's own.
    EXPECT_EQ(Slice(file, 0, 12), Text("MZ stand-in "));
  }
}

// The names go into 31-character slots; the blank-padded wide slot shows where a name ends.
TEST_F(RuntimeWriterTest, NameSlotsHoldAtMostThirtyOneCharacters) {
  // The cases lie below, above and exactly at the limit: 5, 40 and 31 characters.
  struct Case {
    std::string name;
    std::string expected;
  } cases[] = {
      {"Sales", "Sales"},
      {"A solution name of forty characters!!!!!", "A solution name of forty charac"},
      {std::string(31, 'x'), std::string(31, 'x')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetValues(c.name, c.name + ".ABC", "ABC");
    Layout at;
    world.payloads[1] = StandInImage(&at);
    ASSERT_EQ(WriteOne(1, "run.EXE"), kNoErr);
    const Bytes& file = world.files["run.EXE"];
    const size_t used = c.expected.size();
    EXPECT_EQ(NarrowAt(file, at.nameHeld), c.expected);
    EXPECT_EQ(NarrowAt(file, at.nameWindows), c.expected);
    // The cut applies to name and extension together: 31 x's followed by .ABC lose the whole
    // extension, while Sales.ABC stays complete.
    EXPECT_EQ(NarrowAt(file, at.primary), (c.name + ".ABC").substr(0, 31));
    Bytes wideName = Wide(c.expected);
    // 31 units of two bytes make 62. For "Sales" that is 10 bytes of text and 52 zeros, so nothing
    // of the placeholder may remain.
    wideName.resize(62, 0);
    EXPECT_EQ(Slice(file, at.wideName, 62), wideName);
    // The same slot size, but filled up with blanks: "Sales" is followed by 26 of them.
    Bytes wideBlank = Wide(c.expected + std::string(31 - used, ' '));
    EXPECT_EQ(Slice(file, at.wideBlank, 62), wideBlank);
    // The placeholder's own terminating unit follows the slot untouched.
    EXPECT_EQ(Slice(file, at.wideBlank + 62, 2), Bytes({0, 0}));
  }
}

TEST_F(RuntimeWriterTest, EachSlotGetsTheCharacterSetItIsDefinedIn) {
  // 0x8E is e-acute in the engine set, 0xE9 in the Windows set.
  SetValues("Caf\x8E", "Caf\x8E.ABC", "ABC");
  Layout at;
  world.payloads[1] = StandInImage(&at);
  ASSERT_EQ(WriteAll(), kNoErr);
  ASSERT_EQ(world.files.count("Caf\x8E.EXE"), 1u);  // the file spec holds the engine set
  const Bytes& file = world.files["Caf\x8E.EXE"];
  EXPECT_EQ(NarrowAt(file, at.nameHeld), "Caf\x8E");
  EXPECT_EQ(NarrowAt(file, at.nameWindows), "Caf\xE9");
  EXPECT_EQ(NarrowAt(file, at.primary), "Caf\xE9.ABC");
  // Four characters take 8 bytes, and e-acute becomes the unit E9 00, not the engine set's 8E.
  EXPECT_EQ(Slice(file, at.wideName, 8), Wide("Caf\xE9"));
}

TEST_F(RuntimeWriterTest, ShortExtensionKeepsTheLibraryNameValid) {
  SetValues("Sales Solution", "Sales.AB", "AB");
  Layout at;
  world.payloads[2] = StandInImage(&at);
  ASSERT_EQ(WriteAll(), kNoErr);
  ASSERT_EQ(world.files.count("QB_AB.DLL"), 1u);
  const Bytes& file = world.files["QB_AB.DLL"];
  // "QB_AB.DLL" is one byte shorter than the slot, so the tenth byte must become 0. If it kept the
  // placeholder's last letter, the name would read QB_AB.DLLL.
  EXPECT_EQ(Slice(file, at.library, 10), Text(std::string("QB_AB.DLL\0", 10)));
  EXPECT_EQ(Slice(file, at.extUpper, 4), Text(std::string(".AB\0", 4)));
  EXPECT_EQ(Slice(file, at.wideUpper, 8), Wide(std::string(".AB\0", 4)));
}

// Two of the library names touch, so the search has to resume directly behind a stamped slot. The
// last extension ends on the payload's final byte, which shows that a slot that just fits is still
// patched.
TEST_F(RuntimeWriterTest, PatchesEveryOccurrenceInAChunk) {
  world.payloads[1] = Text("QBRSRC.DLL..QBRSRC.DLLQBRSRC.DLL .USR .USR");
  ASSERT_EQ(WriteOne(1, "run.EXE"), kNoErr);
  EXPECT_EQ(world.files["run.EXE"], Text("QB_ABC.DLL..QB_ABC.DLLQB_ABC.DLL .ABC .ABC"));
}

TEST_F(RuntimeWriterTest, CopiesResourcesThreeToThirtyOneByteForByte) {
  Layout at;
  // The image is full of markers, so an unchanged copy proves that stamping is confined to
  // resources 1 and 2.
  const Bytes image = StandInImage(&at);
  for (int16_t n = 3; n <= kPayloadCount; ++n) {
    world.payloads[n] = image;
  }
  ASSERT_EQ(WriteAll(), kNoErr);
  for (int16_t n = 3; n <= kPayloadCount; ++n) {
    const std::string name = FindPayloadEntry(n)->fixedName;
    SCOPED_TRACE(name);
    ASSERT_EQ(world.files.count(name), 1u);
    EXPECT_EQ(world.files[name], image);
  }
}

TEST_F(RuntimeWriterTest, WritesAllFilesWithTheirPhasesAndProgress) {
  GiveEveryResourceAPayload();
  world.payloads.erase(20);  // a missing payload gives an empty file and no failure
  ASSERT_EQ(WriteAll(), kNoErr);
  EXPECT_EQ(world.files.size(), 31u);
  EXPECT_TRUE(world.files["English.qdc"].empty());
  EXPECT_EQ(world.files["Runtime Help.qhp"], Text("payload 31"));
  // Resource n has phase n + 3 up to resource 19, which gives 22; the twelve after it stay at 22.
  // The phase is reported once per resource, even when the number repeats.
  const std::vector<int16_t> phases = {4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14,
                                       15, 16, 17, 18, 19, 20, 21, 22, 22, 22, 22,
                                       22, 22, 22, 22, 22, 22, 22, 22, 22};
  EXPECT_EQ(world.phases, phases);
  ASSERT_EQ(world.progressSteps.size(), 31u);
  EXPECT_EQ(world.progressSteps.front(), 1);
  EXPECT_EQ(world.progressSteps.back(), 31);
}

// Works on a copy because PayloadOutputName takes a pointer to values it could change. The names
// of resources 1 and 2 follow from the solution, so a test cannot use the table's fixed name for
// them.
std::string OutputNameOf(const RuntimeStampValues& values, int16_t resource) {
  RuntimeStampValues copy = values;
  uint8_t name[256];
  PayloadOutputName(&copy, FindPayloadEntry(resource), name);
  return std::string(reinterpret_cast<char*>(name + 1), name[0]);
}

// A payload that cannot be created ends the phase with its code, whatever its number: the
// resources 15 to 30 are not passed over (a runtime without one of its libraries would be
// handed out as built), and nothing after the failing one is written.
TEST_F(RuntimeWriterTest, AFailureOfAnyResourceEndsThePhase) {
  for (int failingNumber : {1, 2, 3, 14, 15, 18, 19, 30, 31}) {
    const auto failing = static_cast<int16_t>(failingNumber);
    SCOPED_TRACE(failing);
    world = FakePayloadWorld{};
    GiveEveryResourceAPayload();
    world.failCreateOf = OutputNameOf(values, failing);
    EXPECT_EQ(WriteAll(), kErrLocked);
    EXPECT_EQ(world.files.size(), static_cast<size_t>(failing - 1));
    EXPECT_EQ(world.phases.back(), FindPayloadEntry(failing)->phase);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(folder.name + 1), folder.name[0]),
              world.failCreateOf)
        << "the folder's spec names the file that failed";
    EXPECT_TRUE(world.removed.empty()) << "a file that was never created is not deleted";
  }
}

// A write that fails, at the first chunk or after part of the payload was written, leaves no
// file behind and ends the phase with -39, whatever the resource.
TEST_F(RuntimeWriterTest, AFailedWriteLeavesNoPartialFile) {
  for (const auto& [failingNumber, goodWrites] : std::vector<std::pair<int, int>>{
           {1, 1}, {3, 0}, {3, 1}, {14, 1}, {15, 1}, {18, 1}, {19, 0}, {22, 0}, {30, 1}, {31, 1}}) {
    const auto failing = static_cast<int16_t>(failingNumber);
    SCOPED_TRACE(std::to_string(failing) + " after " + std::to_string(goodWrites));
    world = FakePayloadWorld{};
    GiveEveryResourceAPayload();
    world.payloads[failing] = Bytes(2 * kPayloadChunkSize + 7, 'p');
    const std::string name = OutputNameOf(values, failing);
    world.failWriteOf = name;
    world.goodWritesBeforeFailure = goodWrites;
    EXPECT_EQ(WriteAll(), kErrEndOfFile);
    EXPECT_EQ(world.files.count(name), 0u);
    EXPECT_EQ(world.removed, std::vector<std::string>{name});
    EXPECT_EQ(world.files.size(), static_cast<size_t>(failing - 1));
    EXPECT_EQ(world.phases.back(), FindPayloadEntry(failing)->phase);
  }
}

TEST_F(RuntimeWriterTest, EscapeStopsAPayloadAfterItsCurrentChunk) {
  // This payload needs four writes, so a count of 2 shows that the writer asks about a cancel
  // between chunks and writes nothing more once the answer is yes.
  world.payloads[1] = Bytes(3 * kPayloadChunkSize + 5, 'x');
  world.cancelAfterWrites = 2;
  EXPECT_EQ(WriteOne(1, "run.EXE"), kErrCancelled);
  EXPECT_EQ(world.writes, 2);
  EXPECT_EQ(world.files.count("run.EXE"), 0u) << "the part written is deleted";
}

// A cancel ends the phase in every payload, and the payload it stopped is deleted.
TEST_F(RuntimeWriterTest, ACancelInAnyPayloadEndsThePhase) {
  for (int cancelledNumber : {1, 3, 14, 15, 16, 18, 19, 30, 31}) {
    const auto cancelled = static_cast<int16_t>(cancelledNumber);
    SCOPED_TRACE(cancelled);
    world = FakePayloadWorld{};
    GiveEveryResourceAPayload();
    world.payloads[cancelled] = Bytes(2 * kPayloadChunkSize, 'y');
    world.cancelAfterWrites = cancelled;  // yes from the first chunk of `cancelled` on
    EXPECT_EQ(WriteAll(), kErrCancelled);
    EXPECT_EQ(world.files.count(OutputNameOf(values, cancelled)), 0u);
    EXPECT_EQ(world.files.size(), static_cast<size_t>(cancelled - 1));
    EXPECT_EQ(world.phases.back(), FindPayloadEntry(cancelled)->phase);
  }
}

// The whole-payload patch the chunked writer must agree with: each marker in turn over all
// the bytes, every occurrence whose slot fits.
Bytes PatchWhole(Bytes image, const RuntimeStampValues& values) {
  RuntimeStamps stamps;
  BuildRuntimeStamps(&values, &stamps);
  for (const MarkerStamp& stamp : stamps.marker) {
    size_t from = 0;
    while (true) {
      const uint8_t* found =
          FindMarker(image.data() + from, image.data() + image.size(), &stamp.search);
      if (found == nullptr) {
        break;
      }
      const size_t at = static_cast<size_t>(found - image.data());
      // A slot that would run past the end is skipped whole. Moving on by one byte keeps the loop
      // from finding the same occurrence forever.
      if (at + static_cast<size_t>(stamp.slotLength) > image.size()) {
        from = at + 1;
        continue;
      }
      std::memcpy(image.data() + at, stamp.value, static_cast<size_t>(stamp.slotLength));
      // Continues behind the slot, so a value just stamped in is not searched for the same marker
      // again.
      from = at + static_cast<size_t>(stamp.slotLength);
    }
  }
  return image;
}

TEST_F(RuntimeWriterTest, MarkersAcrossChunkBoundariesArePatchedWhole) {
  Layout at;
  const Bytes block = StandInImage(&at);
  const size_t boundary = kPayloadChunkSize;
  // Every placeholder of the block laid across the first boundary, one position at a time.
  for (size_t start = boundary - block.size() + 1; start < boundary; start += 7) {
    // At the first start only the block's last byte lies beyond the boundary; later rounds shift
    // the block by 7 bytes until nearly all of it does. The tail of one chunk plus 100 bytes makes
    // the payload end in a partial chunk.
    Bytes image(start, '.');
    image.insert(image.end(), block.begin(), block.end());
    image.resize(2 * boundary + 100, '.');
    world.payloads[1] = image;
    ASSERT_EQ(WriteOne(1, "run.EXE"), kNoErr);
    ASSERT_EQ(world.files["run.EXE"], PatchWhole(image, values)) << "start " << start;
  }
  // No write was larger than a chunk, even when a marker had to be patched across the boundary.
  EXPECT_EQ(world.largestWrite, kPayloadChunkSize);
  // The record's placeholder across the boundary: the record is there in full.
  Bytes image(boundary - 40, '.');
  const Bytes record = RecordPlaceholder();
  image.insert(image.end(), record.begin(), record.end());
  image.resize(boundary + 500, '.');
  world.payloads[1] = image;
  ASSERT_EQ(WriteOne(1, "run.EXE"), kNoErr);
  // The record has 40 bytes before the boundary and 50 after it. Offset 20 checks the first part,
  // and offset 89, its last byte, lands at boundary + 49 and checks the second.
  EXPECT_EQ(Slice(world.files["run.EXE"], boundary - 40, 1), Bytes{89});
  EXPECT_EQ(world.files["run.EXE"][boundary - 40 + 20], values.optionsRecord[20]);
  EXPECT_EQ(world.files["run.EXE"][boundary - 40 + 89], values.optionsRecord[89]);
}

TEST_F(RuntimeWriterTest, AMarkerWhoseSlotRunsPastThePayloadEndIsLeftWhole) {
  // Neither the record's 90 bytes nor the name's 32 fit before the end.
  Bytes image = Text("....");
  const Bytes record = RecordPlaceholder();
  // These 50 bytes include the complete marker, so a search does find it; only the missing room
  // for the slot may prevent the patch. The name marker behind it has the same problem, with just
  // 15 bytes left.
  image.insert(image.end(), record.begin(), record.begin() + 50);
  const Bytes tail = Text("UFSS56789 short");
  image.insert(image.end(), tail.begin(), tail.end());
  world.payloads[1] = image;
  ASSERT_EQ(WriteOne(1, "run.EXE"), kNoErr);
  EXPECT_EQ(world.files["run.EXE"], image);
}

}  // namespace
