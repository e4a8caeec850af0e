#include "solution/file_list.h"

#include <cstring>

#include "fslayer/char_tables.h"
#include "solution/build_hand_off.h"
#include "solution/naming_rule.h"
#include "solution/solution_name.h"

SolutionFileEntry* LockEntries() {
  return static_cast<SolutionFileEntry*>(MemLock(Solution().entries));
}
void UnlockEntries() {
  MemUnlock(Solution().entries);
}
RenamedName* LockRenamedNames() {
  return static_cast<RenamedName*>(MemLock(Solution().renamedNames));
}
void UnlockRenamedNames() {
  MemUnlock(Solution().renamedNames);
}

// Splits after the last separator: with '/', "/data/a.x" gives the directory "/data/" and the name
// "a.x". A path without a separator gives an empty directory.
void MakeFileEntry(const char* path, SolutionFileEntry* entry) {
  const size_t pathLength = std::strlen(path);
  size_t nameStart = 0;
  for (size_t i = 0; i < pathLength; ++i) {
    if (path[i] == kPathSeparator) {
      nameStart = i + 1;
    }
  }
  size_t nameLength = pathLength - nameStart;
  // The length has to fit the one count byte in front of the name.
  if (nameLength > 255) {
    nameLength = 255;
  }
  std::memset(entry, 0, sizeof *entry);
  OSToEngineChars(path + nameStart, entry->name + 1, static_cast<int32_t>(nameLength));
  entry->name[0] = static_cast<uint8_t>(nameLength);
  // A directory too long for the field is cut; such a path names no file the layer can
  // open, so the entry fails at its first use instead of overrunning the record.
  size_t directoryLength = nameStart;
  if (directoryLength >= sizeof entry->directory) {
    directoryLength = sizeof entry->directory - 1;
  }
  std::memcpy(entry->directory, path, directoryLength);
  entry->directory[directoryLength] = 0;
  entry->owner[8] = 1;
}

OSErr ResizeFileList(int16_t count) {
  SolutionDescription& s = Solution();
  if (count < 0) {
    count = 0;
  }
  const uint32_t entryBytes = static_cast<uint32_t>(count) * sizeof(SolutionFileEntry);
  const uint32_t nameBytes = static_cast<uint32_t>(count) * sizeof(RenamedName);
  // An empty list keeps blocks of a few bytes so that locking them stays valid.
  if (!MemResize(s.entries, entryBytes > 0 ? entryBytes : 4) ||
      !MemResize(s.renamedNames, nameBytes > 0 ? nameBytes : 4)) {
    return kErrMemResize;
  }
  // Set only once both blocks have their new size.
  s.fileCount = count;
  return kNoErr;
}

namespace {

OSErr GrowAndFill(const char* path) {
  SolutionDescription& s = Solution();
  // The count is 16 bits wide; one more file would overflow it.
  if (s.fileCount == INT16_MAX) {
    return kErrMemResize;
  }
  const int16_t count = static_cast<int16_t>(s.fileCount + 1);
  const auto entryBytes = static_cast<uint32_t>(count * sizeof(SolutionFileEntry));
  const auto nameBytes = static_cast<uint32_t>(count * sizeof(RenamedName));
  // Removal does not shrink the blocks, so a freed slot is used again without a resize.
  if (MemSize(s.entries) < entryBytes && !MemResize(s.entries, entryBytes)) {
    return kErrMemResize;
  }
  if (MemSize(s.renamedNames) < nameBytes && !MemResize(s.renamedNames, nameBytes)) {
    return kErrMemResize;
  }
  // A failed resize returns before this, leaving the count as it was even when the entries block
  // has already grown.
  s.fileCount = count;
  SolutionFileEntry* entries = LockEntries();
  MakeFileEntry(path, &entries[count - 1]);
  UnlockEntries();
  // A slot reused after a removal was zeroed then; a grown one is zero-filled.
  RenamedName* names = LockRenamedNames();
  std::memset(&names[count - 1], 0, sizeof(RenamedName));
  UnlockRenamedNames();
  return kNoErr;
}

}  // namespace

OSErr AddSolutionFile(void* owner, const char* path) {
  // A path of exactly kMaxSolutionPathLength is still taken.
  if (std::strlen(path) > static_cast<size_t>(kMaxSolutionPathLength)) {
    HandOffBuildError(owner, kErrBadName);
    return kErrBadName;
  }
  return GrowAndFill(path);
}

// No length test and no message here: MakeFileEntry cuts what is too long.
OSErr AppendSolutionFile(const char* path) {
  return GrowAndFill(path);
}

void RemoveSolutionFile(int32_t index) {
  SolutionDescription& s = Solution();
  if (index < 0 || index >= s.fileCount) {
    return;
  }
  // Removing index 1 of 5 gives 3: slots 2 to 4 move down to 1 to 3 and slot 4 is zeroed. For the
  // last file it is 0 and nothing moves.
  const int32_t later = s.fileCount - 1 - index;
  SolutionFileEntry* entries = LockEntries();
  std::memmove(&entries[index], &entries[index + 1], later * sizeof(SolutionFileEntry));
  std::memset(&entries[s.fileCount - 1], 0, sizeof(SolutionFileEntry));
  UnlockEntries();
  // The names move in the same way, or later files would take over each other's new names.
  RenamedName* names = LockRenamedNames();
  std::memmove(&names[index], &names[index + 1], later * sizeof(RenamedName));
  std::memset(&names[s.fileCount - 1], 0, sizeof(RenamedName));
  UnlockRenamedNames();
  --s.fileCount;
}

void SetPrimaryFile(int32_t index) {
  SolutionDescription& s = Solution();
  // An index out of range falls back to the first file.
  if (index > s.fileCount - 1 || index < 0) {
    index = 0;
  }
  s.primaryIndex = index;
  // Returns before entries[0] is read, since an empty list's block may be just 4 bytes long.
  if (s.fileCount == 0) {
    s.primaryName[0] = 0;
    s.primaryName[1] = 0;
    s.primaryDirectory[0] = 0;
    return;
  }
  const SolutionFileEntry* entries = LockEntries();
  std::memcpy(s.primaryName, entries[index].name, sizeof s.primaryName);
  std::memcpy(s.primaryDirectory, entries[index].directory, sizeof s.primaryDirectory);
  s.primaryDirectory[sizeof s.primaryDirectory - 1] = 0;
  UnlockEntries();
  // A location already set stays when the primary file changes.
  if (s.location.directory[0] == 0) {
    std::memcpy(s.location.directory, s.primaryDirectory, sizeof s.location.directory);
  }
  // The solution name is updated along with the primary file until nameEdited is set.
  if (!s.nameEdited) {
    UpdateSolutionName();
  }
}

void EntryOutputName(int32_t index, uint8_t out[256]) {
  Str255 name;
  std::memcpy(name, LockEntries()[index].name, sizeof name);
  UnlockEntries();
  OutputFileName(name, index, true, out);
}

void EntryFullPath(int32_t index, char path[kPathBufferSize + 256]) {
  const SolutionFileEntry& entry = LockEntries()[index];
  const size_t directoryLength = strnlen(entry.directory, sizeof entry.directory);
  std::memcpy(path, entry.directory, directoryLength);
  OSToWindowsChars(entry.name + 1, path + directoryLength, entry.name[0]);
  path[directoryLength + entry.name[0]] = 0;
  UnlockEntries();
}
