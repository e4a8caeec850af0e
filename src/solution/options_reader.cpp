#include <cstring>
#include <new>

#include "fslayer/char_tables.h"
#include "fslayer/compare_text.h"
#include "fslayer/counted_string.h"
#include "fslayer/file_ops.h"
#include "shell/database_checks.h"
#include "solution/build_driver.h"
#include "solution/file_list.h"
#include "solution/options_file.h"
#include "solution/options_lines.h"
#include "solution/safe_file_name.h"
#include "solution/solution_extension.h"
#include "solution/solution_name.h"
#include "solution/solution_state.h"

namespace {

constexpr int32_t kReadBlock = 8192;

struct ReadContext {
  void* owner;
};

bool KeyIs(const OptionsLine& line, const char* key) {
  if (line.keyTooLong) {
    return false;
  }
  Str255 wanted;
  OSSetStr(wanted, key);
  return OSEqualStrNoCase(line.key, wanted) != 0;
}

bool OptionOn(const char* value) {
  Str255 text;
  OSSetStr(text, value);
  int32_t number = 0;
  OSStringToNum(text, &number);
  return number != 0;
}

// Our limits for values longer than their fields: a name is cut to what its field holds
// (names carry no path, so a cut name is still a name in the chosen location); a location
// that does not fit is refused and the location stays as it was, since a cut path would
// name another folder.
constexpr size_t kMaxRenamedName = 254;
constexpr size_t kMaxSolutionName = 255;
constexpr size_t kMaxLocation = kPathBufferSize - 2;  // 258, and the separator after it

void TakePrimaryFile(const char* path) {
  if (IsInSolution(path) || !CheckDatabaseFile(path)) {
    return;
  }
  if (AppendSolutionFile(path) == kNoErr) {
    SetPrimaryFile(Solution().fileCount - 1);
  }
}

void TakeSecondaryFile(void* owner, const char* path) {
  if (!IsInSolution(path) && CheckDatabaseFile(path)) {
    AddSolutionFile(owner, path);
  }
}

void TakeRenamedName(const char* value) {
  SolutionDescription& s = Solution();
  if (s.fileCount == 0) {
    return;
  }
  char name[kMaxOptionsValue + 1];
  std::strncpy(name, value, kMaxRenamedName);
  name[kMaxRenamedName] = 0;
  MakeSafeFileName(name, kMaxRenamedName + 1);
  RenamedName* names = LockRenamedNames();
  StoreCountedField(names[s.fileCount - 1].text, static_cast<int32_t>(kMaxRenamedName),
                    reinterpret_cast<const uint8_t*>(name), static_cast<int32_t>(std::strlen(name)),
                    true);
  UnlockRenamedNames();
  s.renameFiles = 1;
}

void TakeSolutionName(const char* value) {
  SolutionDescription& s = Solution();
  char name[kMaxOptionsValue + 1];
  std::strncpy(name, value, kMaxSolutionName);
  name[kMaxSolutionName] = 0;
  MakeSafeFileName(name, kMaxSolutionName + 1);
  const size_t length = std::strlen(name);
  OSToEngineChars(name, s.solutionName + 1, static_cast<int32_t>(length));
  s.solutionName[0] = static_cast<uint8_t>(length);
  s.solutionName[1 + length] = 0;
  s.nameEdited = 1;
}

void TakeBindingKey(const char* value) {
  SolutionDescription& s = Solution();
  StoreCountedField(s.bindingKey, 31, reinterpret_cast<const uint8_t*>(value),
                    static_cast<int32_t>(std::strlen(value)), true);
  s.createRuntime = s.bindingKey[0] != 0 ? 1 : 0;
}

void TakeExtensionMode(const char* value) {
  Str255 text;
  OSSetStr(text, value);
  Str255 add;
  Str255 remove;
  OSSetStr(add, "Add");
  OSSetStr(remove, "Remove");
  Solution().extensionMode = OSEqualStrNoCase(text, add)      ? kExtensionAdd
                             : OSEqualStrNoCase(text, remove) ? kExtensionRemove
                                                              : kExtensionKeep;
}

void TakeScript(const char* value, uint8_t* id) {
  // An empty value is how the writer says "no custom script"; looking it up could match a
  // script whose name is empty.
  id[0] = 0;
  if (value[0] == 0) {
    return;
  }
  Str255 name;
  const size_t length = std::strlen(value) > 255 ? 255 : std::strlen(value);
  OSToEngineChars(value, name + 1, static_cast<int32_t>(length));
  name[0] = static_cast<uint8_t>(length);
  FindScriptByName(name, id);
}

void TakeMenuName(const char* value) {
  uint8_t* menu = ScriptsMenuName();
  size_t length = std::strlen(value);
  if (length > kMenuNameCapacity) {
    length = kMenuNameCapacity;
  }
  std::memset(menu, 0, 1 + kMenuNameCapacity);
  OSToEngineChars(value, menu + 1, static_cast<int32_t>(length));
  menu[0] = static_cast<uint8_t>(length);
}

void TakeExtension(const char* value) {
  char extension[kMaxOptionsValue + 1];
  std::strcpy(extension, value);
  MakeSafeFileName(extension, sizeof extension);
  SetSolutionExtension(extension);
}

void TakeLocation(const char* value) {
  SolutionDescription& s = Solution();
  const size_t length = std::strlen(value);
  if (length > kMaxLocation) {
    return;
  }
  std::memcpy(s.location.directory, value, length + 1);
  if (length == 0 || value[length - 1] != kPathSeparator) {
    s.location.directory[length] = kPathSeparator;
    s.location.directory[length + 1] = 0;
  }
  if (!s.nameEdited) {
    UpdateSolutionName();
  }
}

void ActOnLine(void* context, const OptionsLine& line) {
  void* owner = static_cast<ReadContext*>(context)->owner;
  SolutionDescription& s = Solution();
  const char* value = line.value;
  if (KeyIs(line, "Primary File")) {
    TakePrimaryFile(value);
  } else if (KeyIs(line, "Secondary File")) {
    TakeSecondaryFile(owner, value);
  } else if (KeyIs(line, "Renamed File")) {
    TakeRenamedName(value);
  } else if (KeyIs(line, "Solution Name")) {
    TakeSolutionName(value);
  } else if (KeyIs(line, "Binding Key")) {
    TakeBindingKey(value);
  } else if (KeyIs(line, "Kiosk Mode")) {
    KioskMode() = OptionOn(value) ? 1 : 0;
  } else if (KeyIs(line, "Remove Access")) {
    s.removeAccess = OptionOn(value) ? 1 : 0;
  } else if (KeyIs(line, "Auto")) {
    s.autoBuild = OptionOn(value) ? 1 : 0;
  } else if (KeyIs(line, "AddQBExtension")) {
    TakeExtensionMode(value);
  } else if (KeyIs(line, "Custom About")) {
    TakeScript(value, AboutScriptId());
  } else if (KeyIs(line, "Custom Help")) {
    TakeScript(value, HelpScriptId());
  } else if (KeyIs(line, "Rename Script Menu")) {
    TakeMenuName(value);
  } else if (KeyIs(line, "Extension")) {
    TakeExtension(value);
  } else if (KeyIs(line, "Solution Location")) {
    TakeLocation(value);
  }
  // Every other key, "Version" among them, is passed over.
}

}  // namespace

void ReadOptionsFile(void* owner, const char* path) {
  uint8_t* buffer = new (std::nothrow) uint8_t[kReadBlock];
  if (buffer == nullptr) {
    return;
  }
  FileSpec spec = {};
  OSHandle file = kInvalidHandle;
  bool opened = false;
  if (path[0] != 0 && std::strlen(path) < kPathBufferSize) {
    // The spec's name is whatever follows the last separator; the layer opens the file the
    // path names, shortcuts followed.
    MakeFileEntry(path, &spec);
    opened = OSOpen(&spec, &file, kOpenReadOnly) == kNoErr;
  }
  ReadContext context{owner};
  // The splitter holds a whole line (over a kilobyte); it lives on the heap with the buffer.
  OptionsLineSplitter* splitter = new (std::nothrow) OptionsLineSplitter;
  if (splitter == nullptr) {
    delete[] buffer;
    if (opened) {
      OSClose(file);
    }
    return;
  }
  StartOptionsLines(splitter);
  while (opened) {
    int32_t count = kReadBlock;
    const OSErr result = OSRead(file, buffer, &count, -1);
    if (count > 0) {
      FeedOptionsBytes(splitter, buffer, count, ActOnLine, &context);
    }
    if (result != kNoErr) {
      break;  // -39 with the last, shorter block, or a failure that ends the reading
    }
  }
  FinishOptionsLines(splitter, ActOnLine, &context);

  SolutionDescription& s = Solution();
  if (AboutScriptId()[0] != 0 || HelpScriptId()[0] != 0 || ScriptsMenuName()[0] != 0) {
    s.customMenus = 1;
  }
  if (s.autoBuild) {
    s.unattendedBuildResult = FinishSolution(owner);
  }
  delete splitter;
  delete[] buffer;
  if (opened) {
    OSClose(file);
  }
}
