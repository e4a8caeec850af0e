// Primary file page (IDD_PRIMARY_PAGE): the primary file and, for it, the custom About and Help
// scripts and a new Scripts menu name. The script lists are read from the primary file itself.
//
// Where the primary file keeps its scripts:
//   [17, 3]            one entry per script, in key order; each value is a script id, a key
//                      path of at most 7 bytes
//   [17, 5] + id + [1] the script's name, a counted string in the engine character set
#include <cstring>

#include "engine/vorm.h"
#include "fslayer/compare_text.h"
#include "log/error_log.h"
#include "resources/resource.h"
#include "solution/file_list.h"
#include "solution/solution_state.h"
#include "wizard/name_text.h"
#include "wizard/page_handlers.h"
#include "wizard/page_order.h"
#include "wizard/wizard_state.h"

namespace {

constexpr int32_t kPrimaryLabel = IDC_TEXT_3;
constexpr int32_t kFileChoice = IDC_COMBO_1;
constexpr int32_t kAboutBox = IDC_CHECK_1;
constexpr int32_t kAboutList = IDC_COMBO_2;
constexpr int32_t kHelpBox = IDC_CHECK_2;
constexpr int32_t kHelpList = IDC_COMBO_3;
constexpr int32_t kMenuBox = IDC_CHECK_3;
constexpr int32_t kMenuField = IDC_EDIT_1;

constexpr uint8_t kScriptListPath[] = {4, 1, 17, 1, 3};
constexpr uint8_t kScriptNamesPath[] = {4, 1, 17, 1, 5};
// The item numbers are 16-bit, so a list holds at most this many scripts.
constexpr int32_t kMaxScripts = 32767;

bool StoreScriptId(int32_t slot, const uint8_t* id) {
  WizardState& w = Wizard();
  const uint32_t size = static_cast<uint32_t>(slot + 1) * sizeof(ScriptIdSlot);
  if (MemSize(w.scriptList) < size && !MemResize(w.scriptList, size)) {
    return false;
  }
  auto* slots = static_cast<ScriptIdSlot*>(MemLock(w.scriptList));
  std::memset(slots[slot].id, 0, sizeof slots[slot].id);
  std::memcpy(slots[slot].id, id, static_cast<size_t>(id[0]) + 1);
  MemUnlock(w.scriptList);
  return true;
}

void ReadScriptId(int32_t slot, uint8_t* id) {
  std::memset(id, 0, 8);
  if (slot < 0 || slot >= Wizard().scriptCount) {
    return;
  }
  const auto* slots = static_cast<const ScriptIdSlot*>(MemLock(Wizard().scriptList));
  std::memcpy(id, slots[slot].id, 8);
  MemUnlock(Wizard().scriptList);
}

void LogPrimaryNotOpened(const uint8_t* name) {
  // An entry not written is counted and said at the end.
  (void)WriteLogStringWithName(IDS_LOG_PRIMARY_NOT_OPENED, name);
}

// Walks the script list; gives the number of scripts listed.
int32_t ListScripts(PagePort& port, EngineId listId, EngineId namesId) {
  WizardState& w = Wizard();
  w.aboutSelection = 0;
  w.helpSelection = 0;
  int32_t n = 0;
  uint8_t key[65];
  uint8_t id[256];
  while (n < kMaxScripts && LocalNext(listId, key, id, nullptr)) {
    // An id that is longer than its slot cannot be a script id of this file's scripts.
    if (id[0] > kScriptIdCapacity || !StoreScriptId(n, id)) {
      continue;
    }
    w.scriptCount = n + 1;
    if (OSEqualStrNoCase(id, AboutScriptId()) == 1) {
      w.aboutSelection = static_cast<int16_t>(n);
      port.SetChecked(kAboutBox, true);
    }
    if (OSEqualStrNoCase(id, HelpScriptId()) == 1) {
      w.helpSelection = static_cast<int16_t>(n);
      port.SetChecked(kHelpBox, true);
    }
    id[id[0] + 1] = 1;
    id[id[0] + 2] = 1;
    id[0] = static_cast<uint8_t>(id[0] + 2);
    uint8_t name[256];
    if (LocalGet(namesId, id, name, nullptr)) {
      char text[256];
      CountedToWindowsText(name, text);
      port.AddLine(kAboutList, text);
      port.AddLine(kHelpList, text);
      ++n;
    }
  }
  w.scriptCount = n;
  port.Select(kAboutList, w.aboutSelection);
  port.Select(kHelpList, w.helpSelection);
  return n;
}

}  // namespace

void LoadScriptLists(PagePort& port) {
  WizardState& w = Wizard();
  if (w.scriptList == nullptr) {
    w.scriptList = MemAlloc(0);
    w.scriptCount = 0;
  }
  const SolutionDescription& s = Solution();
  if (s.fileCount <= 0) {
    w.hasScripts = 0;
    return;
  }
  const int32_t index = s.primaryIndex >= 0 && s.primaryIndex < s.fileCount ? s.primaryIndex : 0;
  SolutionFileEntry entry;
  std::memcpy(&entry, &LockEntries()[index], sizeof entry);
  UnlockEntries();

  EngineId database = 0;
  LocalGetNewId(&database);
  OpenFileRecord record;
  int32_t found = 0;
  if (database == 0 || LocalOpen(database, &entry, &record, 1) != kNoErr) {
    // The name of the file that failed, which is the primary file chosen on this page
    // even before leaving it makes the description's primary name follow.
    LogPrimaryNotOpened(entry.name);
  } else {
    EngineId listId = 0;
    EngineId namesId = 0;
    LocalGetNewId(&listId);
    LocalGetNewId(&namesId);
    port.ClearLines(kAboutList);
    port.ClearLines(kHelpList);
    w.scriptCount = 0;
    if (listId != 0 && namesId != 0 && LocalGetPtr(database, kScriptListPath, listId) &&
        LocalGetPtr(database, kScriptNamesPath, namesId)) {
      found = ListScripts(port, listId, namesId);
    }
    if (namesId != 0) {
      LocalFreeId(namesId);
    }
    if (listId != 0) {
      LocalFreeId(listId);
    }
    LocalClose(database);
  }
  w.hasScripts = found > 0 ? 1 : 0;
  if (database != 0) {
    LocalFreeId(database);
  }
}

void UpdatePrimaryOptions(PagePort& port) {
  const bool menusAllowed = KioskMode() == 0;
  const bool scriptsOffered = menusAllowed && Wizard().hasScripts != 0;
  port.Enable(kAboutBox, scriptsOffered);
  port.Enable(kHelpBox, scriptsOffered);
  if (!scriptsOffered) {
    port.SetChecked(kAboutBox, false);
    port.SetChecked(kHelpBox, false);
  }
  port.Enable(kMenuBox, menusAllowed);
  const bool renameMenu = menusAllowed && ScriptsMenuName()[0] != 0;
  port.SetChecked(kMenuBox, renameMenu);
  port.Enable(kMenuField, renameMenu);
  if (renameMenu) {
    char name[256];
    CountedToWindowsText(ScriptsMenuName(), name);
    port.SetText(kMenuField, name);
  }
  port.Enable(kAboutList, port.IsChecked(kAboutBox));
  port.Enable(kHelpList, port.IsChecked(kHelpBox));
}

namespace {

void FillFileChoice(PagePort& port) {
  const SolutionDescription& s = Solution();
  port.ClearLines(kFileChoice);
  for (int32_t i = 0; i < s.fileCount; ++i) {
    char item[256];
    const RenamedName& renamed = LockRenamedNames()[i];
    const bool useRenamed = s.renameFiles != 0 && renamed.text[0] != 0;
    if (useRenamed) {
      std::memcpy(item, renamed.text + 1, renamed.text[0]);
      item[renamed.text[0]] = 0;
    }
    UnlockRenamedNames();
    if (!useRenamed) {
      CountedToWindowsText(LockEntries()[i].name, item);
      UnlockEntries();
    }
    port.AddLine(kFileChoice, item);
  }
  port.FitDropDownWidth(kFileChoice);
  port.Select(kFileChoice, s.primaryIndex);
}

void StoreChosenScript(PagePort& port, int32_t box, int32_t list, uint8_t* id, uint8_t* name,
                       int16_t* selection) {
  const int32_t item = port.Selection(list);
  if (!port.IsChecked(box) || item < 0) {
    return;
  }
  *selection = static_cast<int16_t>(item);
  ReadScriptId(item, id);
  char text[256];
  const int32_t length = port.GetLine(list, item, text, sizeof text);
  name[0] = static_cast<uint8_t>(length);
  std::memcpy(name + 1, text, static_cast<size_t>(length) + 1);
}

void StorePrimaryChoices(PagePort& port) {
  SolutionDescription& s = Solution();
  // The names go with the ids: a script that is no longer chosen leaves no name behind
  // for the options file to write.
  std::memset(AboutScriptId(), 0, kScriptIdCapacity + 1);
  std::memset(HelpScriptId(), 0, kScriptIdCapacity + 1);
  s.aboutScriptName[0] = s.aboutScriptName[1] = 0;
  s.helpScriptName[0] = s.helpScriptName[1] = 0;
  StoreChosenScript(port, kAboutBox, kAboutList, AboutScriptId(), s.aboutScriptName,
                    &Wizard().aboutSelection);
  StoreChosenScript(port, kHelpBox, kHelpList, HelpScriptId(), s.helpScriptName,
                    &Wizard().helpSelection);
  uint8_t* menu = ScriptsMenuName();
  std::memset(menu, 0, kMenuNameCapacity + 1);
  if (port.IsChecked(kMenuBox)) {
    char text[kMenuNameCapacity + 1];
    port.GetText(kMenuField, text, sizeof text);
    if (std::strspn(text, " ") != std::strlen(text)) {
      // Trailing blanks are part of the name; only a name of blanks alone means none.
      uint8_t counted[kMenuNameCapacity + 2];
      WindowsTextToCounted(text, counted, kMenuNameCapacity);
      std::memcpy(menu, counted, static_cast<size_t>(counted[0]) + 1);
    }
  }
  SetPrimaryFile(s.primaryIndex);
  port.ClearLines(kFileChoice);
}

void OnPrimaryCommand(PagePort& port, int32_t control) {
  switch (control) {
    case kAboutBox:
      port.Enable(kAboutList, port.IsChecked(kAboutBox));
      break;
    case kHelpBox:
      port.Enable(kHelpList, port.IsChecked(kHelpBox));
      break;
    case kMenuBox:
      port.Enable(kMenuField, port.IsChecked(kMenuBox));
      if (port.IsChecked(kMenuBox)) {
        port.Focus(kMenuField, true);
      }
      break;
    case kFileChoice: {
      const int32_t item = port.Selection(kFileChoice);
      if (item >= 0 && item != Solution().primaryIndex) {
        Solution().primaryIndex = item;
        LoadScriptLists(port);
        UpdatePrimaryOptions(port);
      }
      break;
    }
    default:
      break;
  }
}

}  // namespace

int32_t HandlePrimaryPage(PagePort& port, const PageEvent& event) {
  switch (event.kind) {
    case PageEventKind::kCreated:
      PrepareNewPage(port);
      port.UseLabelFont(kPrimaryLabel);
      port.LimitText(kMenuField, kMenuNameCapacity);
      break;
    case PageEventKind::kActivated:
      FillFileChoice(port);
      LoadScriptLists(port);
      UpdatePrimaryOptions(port);
      port.SetWizardButtons(WizardButtons::kBackNext);
      break;
    case PageEventKind::kCommand:
      OnPrimaryCommand(port, event.control);
      break;
    case PageEventKind::kLeaving:
      StorePrimaryChoices(port);
      break;
    case PageEventKind::kNextPressed:
      return PageAfter(kPrimaryPage);
    case PageEventKind::kBackPressed:
      return PageBefore(kPrimaryPage);
    default:
      break;
  }
  return kGoOn;
}
