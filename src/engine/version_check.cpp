// The version text: the data entry [02, 08] (else [02, 05]) that names the program version
// that made the file. The check reads the header's own old-layout database, never the blocks
// of the current layout.
#include <cstring>

#include "engine/cache/block_cache.h"
#include "engine/id_table.h"
#include "engine/open_and_check.h"

namespace {

constexpr uint8_t kVersionPath[] = {4, 1, 0x02, 1, 0x08};
constexpr uint8_t kOlderVersionPath[] = {4, 1, 0x02, 1, 0x05};
constexpr uint8_t kNoVersion[] = {4, '?', '.', '?', '?'};

}  // namespace

bool LocalGetVersion(EngineId id, uint8_t* versionText) {
  std::memcpy(versionText, kNoVersion, sizeof kNoVersion);
  uint8_t text[256];
  if (LocalGet(id, kVersionPath, text, nullptr) || LocalGet(id, kOlderVersionPath, text, nullptr)) {
    std::memcpy(versionText, text, static_cast<size_t>(text[0]) + 1);
    return true;
  }
  return false;
}

OSErr LocalVOCheck(FileSpec* spec, uint8_t* versionText) {
  std::memcpy(versionText, kNoVersion, sizeof kNoVersion);
  OpenFileRecord file;
  OSErr err = OpenAndCheck(spec, &file, true, kVersionCheckMode);
  if (err == kNoErr) {
    EngineId id = 0;
    LocalGetNewId(&id);
    if (id != 0) {
      BindOwner(id, &file);  // the owner's scope and current entry, in the pointer state
      IdEntryOf(id)->state = kIdPointer;
      (void)LocalGetVersion(id, versionText);  // not found: the text stays "?.??"
      LocalFreeId(id);
    }
    if (file.damaged) {
      err = kErrDamaged;
    }
  }
  if (file.handle != kInvalidHandle) {
    (void)OSClose(file.handle);  // a file only read: its close loses nothing
  }
  DropFileBlocks(&file);
  return err;
}
