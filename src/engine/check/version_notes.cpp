// The version check's verdict on the file and the notes on its version entries: apart from
// the walk of the blocks, as the version check reads the header's own small database and the
// notes compare bytes no reader looks at.
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/check/checker.h"
#include "engine/database_header.h"
#include "fslayer/result_codes.h"

namespace structure_check {

namespace {

// Printable characters as they are, others as \xNN.
std::string ShowBytes(const uint8_t* bytes, int32_t n) {
  std::string out = "\"";
  for (int32_t i = 0; i < n; ++i) {
    if (bytes[i] >= 0x20 && bytes[i] < 0x7F && bytes[i] != '"' && bytes[i] != '\\') {
      out += static_cast<char>(bytes[i]);
    } else {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02x", bytes[i]);
      out += hex;
    }
  }
  return out + "\"";
}

}  // namespace

// The tool takes a file in only when the version check accepts it, and that check reads
// the header's own small database, never the blocks: a file whose blocks are sound can
// still be refused. (The open check ran when the id was bound to the file.)
bool Checker::CheckVersionCheck() {
  FileSpec spec = *file_->spec;  // the check may rewrite the spec it is given
  uint8_t text[256];
  const OSErr err = LocalVOCheck(&spec, text);
  if (err != kNoErr) {
    const char* meaning = ResultCodeMeaning(err);
    Finding("header: the version check refuses the file: %d (%s)", err,
            meaning != nullptr ? meaning : "unknown");
  }
  return err == kNoErr;
}

// The open and version checks read the version entry's tag, "VORM" and the digit only. The
// rest of the entry may differ from what the engine writes without any reader minding, so
// a difference there is a note, not damage. (Where a check refused, the difference is in
// what it reads, and already a finding.)
void Checker::NoteMagicTexts(bool versionCheckAccepts) {
  const bool old = (file_->flags & kFileOldLayout) != 0;
  if (BlockBuffer* leaf = Block(2); leaf != nullptr) {
    NoteVersionEntry("block 2", leaf->Data(), old ? kOldMagic : kCurrentMagic);
  }
  uint8_t entry[kVersionEntrySize];
  int32_t count = kVersionEntrySize;
  if (!old && versionCheckAccepts &&
      OSRead(file_->handle, entry, &count, kHeaderVersionEntryOffset) == kNoErr) {
    NoteVersionEntry("header", entry, kOldMagic);
  }
}

void Checker::NoteVersionEntry(const char* where, const uint8_t* entry, const char* magic) {
  uint8_t expected[kVersionEntrySize] = {0x00, 0x0E, 0x00};
  std::memcpy(expected + 3, magic, 13);
  if (std::memcmp(entry, expected, kVersionEntrySize) != 0) {
    Note("%s: the version entry holds %s, the engine writes %s", where,
         ShowBytes(entry, kVersionEntrySize).c_str(),
         ShowBytes(expected, kVersionEntrySize).c_str());
  }
}

}  // namespace structure_check
