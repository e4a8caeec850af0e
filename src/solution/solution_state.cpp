/*
 * Owns the single solution description and the two memory blocks of its file list. Defaults and
 * list blocks are handled apart, so either can be renewed without the other.
 */
#include "solution/solution_state.h"

#include <cstring>

#include "resources/resource.h"
#include "resources/strings.h"

SolutionDescription& Solution() {
  static SolutionDescription description;
  return description;
}

void StoreCountedField(uint8_t* field, int32_t capacity, const uint8_t* text, int32_t length,
                       bool terminate) {
  if (length > capacity) {
    length = capacity;
  }
  if (length < 0) {
    length = 0;
  }
  // memmove permits text that already lies inside the field. The length was clamped before, so a
  // negative one stores an empty string.
  std::memmove(field + 1, text, static_cast<size_t>(length));
  field[0] = static_cast<uint8_t>(length);
  if (terminate) {
    field[1 + length] = 0;
  }
}

void SetSolutionDefaults() {
  SolutionDescription& s = Solution();
  // The assignment below resets every member, so both handles are carried across it; otherwise the
  // blocks would be lost.
  MemHandle entries = s.entries;
  MemHandle renamed = s.renamedNames;
  s = SolutionDescription{};
  s.entries = entries;
  s.renamedNames = renamed;
  s.optionsRecord[0] = kOptionsRecordCount;
  char key[64];
  const int32_t length = LoadResourceString(IDS_DEFAULT_BINDING_KEY, key, sizeof key);
  StoreCountedField(s.bindingKey, 31, reinterpret_cast<const uint8_t*>(key), length, true);
}

bool AllocateFileList() {
  SolutionDescription& s = Solution();
  // Blocks from an earlier list are freed before their handles are overwritten.
  DisposeSolution();
  s.entries = MemAlloc(4);
  s.renamedNames = MemAlloc(4);
  return s.entries != nullptr && s.renamedNames != nullptr;
}

void DisposeSolution() {
  SolutionDescription& s = Solution();
  MemFree(s.entries);
  MemFree(s.renamedNames);
  // Cleared handles keep a later call from freeing the same blocks twice.
  s.entries = nullptr;
  s.renamedNames = nullptr;
  s.fileCount = 0;
}
