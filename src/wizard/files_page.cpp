/*
 * Moves the solution's file list between the stored description and the page's list box, and lets
 * the user change it there. Activation rebuilds the box from the description, and leaving the page
 * parses the lines back into it. Adding, dropping and removing files change the description first
 * and then refill the box, while a rename writes both the line and the stored name. The wizard
 * buttons are then worked out from the box's line count and the description's output names, so
 * both must be up to date by that point.
 */
#include "wizard/files_page.h"

#include <cstdio>
#include <cstring>

#include "fslayer/compare_text.h"
#include "resources/resource.h"
#include "services/path_arguments.h"
#include "solution/database_checks.h"
#include "solution/file_list.h"
#include "solution/naming_rule.h"
#include "solution/options_file.h"
#include "solution/solution_state.h"
#include "wizard/name_text.h"
#include "wizard/page_build.h"
#include "wizard/page_handlers.h"
#include "wizard/page_order.h"

namespace {

constexpr int32_t kAddButton = IDC_BUTTON_1;
constexpr int32_t kRemoveButton = IDC_BUTTON_2;
constexpr int32_t kRenameButton = IDC_BUTTON_3;
constexpr int32_t kFileListBox = IDC_LIST_1;

// A line holds a name and a renamed name of at most 255 characters and a path of at most
// 259, with two tabs between them.
constexpr int32_t kLineCapacity = 800;
// A renamed-name slot holds its length, the characters and a zero byte in 256 bytes: the
// rename field allows 255 characters, so the last one is given up.
constexpr size_t kRenamedCapacity = 254;

// Writes one slot as a length byte, the characters and a zero byte; a longer name is cut to 254
// characters, which fills the 256 bytes exactly (1 + 254 + 1). The index must lie within the
// current file list. A non-empty name also switches renaming on for the solution, but an empty one
// leaves that option as it was.
void StoreRenamedName(int32_t index, const char* name) {
  size_t length = std::strlen(name);
  length = length < kRenamedCapacity ? length : kRenamedCapacity;
  RenamedName* names = LockRenamedNames();
  names[index].text[0] = static_cast<uint8_t>(length);
  std::memcpy(names[index].text + 1, name, length);
  names[index].text[length + 1] = 0;
  UnlockRenamedNames();
  if (length > 0) {
    Solution().renameFiles = 1;
  }
}

struct FileLine {
  char name[kPathBufferSize];
  char renamed[kPathBufferSize];
  char path[kPathBufferSize];
};

// Splits a line at its two tabs; a missing part reads as empty.
void SplitFileLine(const char* line, FileLine* parts) {
  char* fields[3] = {parts->name, parts->renamed, parts->path};
  int32_t field = 0;
  int32_t used = 0;
  // The loop ends only the parts it reaches, so a line with fewer than two tabs relies on these
  // zero bytes.
  parts->name[0] = parts->renamed[0] = parts->path[0] = 0;
  for (const char* c = line; *c != 0; ++c) {
    // Only the first two tabs separate parts; a further one is kept as a character of the path.
    if (*c == '\t' && field < 2) {
      fields[field][used] = 0;
      ++field;
      used = 0;
      continue;
    }
    // Characters beyond the buffer are dropped, which keeps one byte free for the closing zero.
    if (used < kPathBufferSize - 1) {
      fields[field][used++] = *c;
    }
  }
  fields[field][used] = 0;
}

bool ListHasLineStartingWith(PagePort& port, const char* text) {
  const int32_t length = static_cast<int32_t>(std::strlen(text));
  char line[kLineCapacity];
  for (int32_t i = 0; i < port.LineCount(kFileListBox); ++i) {
    const int32_t lineLength = port.GetLine(kFileListBox, i, line, sizeof line);
    // A line shorter than the text cannot start with it, and testing that first keeps the
    // comparison within the characters just read.
    if (lineLength >= length && OSCompareText(line, text, length, length, true, false) == 1) {
      return true;
    }
  }
  return false;
}

void ShowLineAtSelection(PagePort& port, int32_t index) {
  const int32_t count = port.LineCount(kFileListBox);
  if (count > 0) {
    port.Select(kFileListBox, index < count ? index : count - 1);
  }
}

}  // namespace

void AddFileListLine(PagePort& port, const char* fullPath, const char* renamedName) {
  if (std::strlen(fullPath) > static_cast<size_t>(kMaxSolutionPathLength)) {
    return;
  }
  char name[kPathBufferSize];
  char longPath[kPathBufferSize];
  GetPathArgument(1, fullPath, name, longPath);
  if (name[0] == 0) {
    return;  // nothing in the text is a path
  }
  char line[kLineCapacity];
  // The longest line is 255 + 1 + 255 + 1 + 259 = 771 characters, so the buffer holds it with its
  // zero byte.
  std::snprintf(line, sizeof line, "%s\t%s\t%s", name, renamedName, longPath);
  if (!ListHasLineStartingWith(port, line)) {
    port.AddLine(kFileListBox, line);
  }
}

// Anything that stands only in the box is lost here, so changes must have reached the description
// before this is called.
void FillFileList(PagePort& port) {
  port.ClearLines(kFileListBox);
  const int16_t count = Solution().fileCount;
  for (int32_t i = 0; i < count; ++i) {
    // Twice the path size, so that an overlong directory and name are joined past the limit and
    // the length test below can see it. A buffer of kPathBufferSize would cut the text and let it
    // pass.
    char path[2 * kPathBufferSize];
    char renamed[kPathBufferSize];
    const SolutionFileEntry* entries = LockEntries();
    char name[256];
    CountedToWindowsText(entries[i].name, name);
    std::snprintf(path, sizeof path, "%s%s", entries[i].directory, name);
    UnlockEntries();
    const RenamedName* names = LockRenamedNames();
    std::memcpy(renamed, names[i].text + 1, names[i].text[0]);
    renamed[names[i].text[0]] = 0;
    UnlockRenamedNames();
    // A path that no longer fits is not shown, and so leaves the list when the page is left.
    if (std::strlen(path) < kPathBufferSize) {
      AddFileListLine(port, path, renamed);
    }
  }
}

void StoreFileList(PagePort& port) {
  const int32_t lines = port.LineCount(kFileListBox);
  // The file count is a 16-bit signed number, hence the limit of 32767 lines.
  const int16_t count = static_cast<int16_t>(lines < 32767 ? lines : 32767);
  if (ResizeFileList(count) != kNoErr) {
    return;  // no memory: the description keeps the list it had
  }
  for (int32_t i = 0; i < count; ++i) {
    char line[kLineCapacity];
    port.GetLine(kFileListBox, i, line, sizeof line);
    FileLine parts;
    SplitFileLine(line, &parts);
    SolutionFileEntry* entries = LockEntries();
    SolutionFileEntry& entry = entries[i];
    std::memset(&entry, 0, sizeof entry);
    WindowsTextToCounted(parts.name, entry.name, 254);
    const size_t nameLength = std::strlen(parts.name);
    const size_t pathLength = std::strlen(parts.path);
    // The folder is what remains of the path once the name is taken off its end: "C:\data\a.qbd"
    // has 13 characters and "a.qbd" 5, which leaves the 8 of "C:\data\". The separator stays,
    // because FillFileList joins directory and name without adding one.
    const size_t folderLength = pathLength >= nameLength ? pathLength - nameLength : 0;
    std::memcpy(entry.directory, parts.path, folderLength);
    entry.directory[folderLength] = 0;
    entry.owner[8] = 1;
    UnlockEntries();
    // Called for an empty name too, since that overwrites whatever name the slot held before.
    StoreRenamedName(i, parts.renamed);
  }
  // The entries have been cleared and rewritten, so the primary file is set again from its stored
  // index.
  SetPrimaryFile(Solution().primaryIndex);
}

// Compares each file's output name with those of the files after it, ignoring case; three files
// give the pairs 0-1, 0-2 and 1-2. It reads the description and not the box, so a new name counts
// only once it is stored there.
bool HasDuplicateOutputNames() {
  const int16_t count = Solution().fileCount;
  for (int32_t i = 0; i < count; ++i) {
    Str255 first;
    Str255 name;
    std::memcpy(name, LockEntries()[i].name, sizeof name);
    UnlockEntries();
    OutputFileName(name, i, true, first);
    for (int32_t j = i + 1; j < count; ++j) {
      Str255 second;
      std::memcpy(name, LockEntries()[j].name, sizeof name);
      UnlockEntries();
      OutputFileName(name, j, true, second);
      if (OSEqualStrNoCase(first, second) == 1) {
        return true;
      }
    }
  }
  return false;
}

// Without `withWizardButtons` only Remove and Rename are refreshed, which spares the comparison of
// all output names when just the selection may have changed.
void UpdateFilesPageButtons(PagePort& port, bool withWizardButtons) {
  if (withWizardButtons) {
    const bool blocked = port.LineCount(kFileListBox) == 0 || HasDuplicateOutputNames();
    port.SetWizardButtons(blocked ? WizardButtons::kBackOnly : WizardButtons::kBackNext);
  }
  const bool selected = port.Selection(kFileListBox) >= 0;
  port.Enable(kRemoveButton, selected);
  port.Enable(kRenameButton, selected);
}

void AddFileFromDialog(PagePort& port) {
  char path[kPathBufferSize] = {};
  if (!port.AskOpenFile(path)) {
    return;
  }
  if (CheckDatabaseFile(path) && !IsInSolution(path)) {
    (void)AddSolutionFile(port.Owner(), path);  // the list shows what was added
    FillFileList(port);
  }
}

// Handles the paths in the order given, with drawing switched off until the box has been refilled
// from the result.
void AddDroppedFiles(PagePort& port, const char* const* paths, int32_t count) {
  port.SetRedraw(kFileListBox, false);
  port.ClearLines(kFileListBox);
  for (int32_t i = 0; i < count; ++i) {
    if (CheckDatabaseFile(paths[i]) && !IsInSolution(paths[i])) {
      (void)AddSolutionFile(port.Owner(), paths[i]);  // the list shows what was added
    } else {
      // A database that is already in the solution also ends up here, because the test above fails
      // for it as well.
      const PageBuild build(port);  // an options file with the auto option builds at once
      ReadOptionsFile(port.Owner(), paths[i]);
    }
  }
  FillFileList(port);
  port.SetRedraw(kFileListBox, true);
}

// The line's position serves as the index of the file entry, so it is checked against the file
// count and not just for a missing selection.
void RemoveSelectedFile(PagePort& port) {
  const int32_t selected = port.Selection(kFileListBox);
  if (selected < 0 || selected >= Solution().fileCount) {
    return;
  }
  RemoveSolutionFile(selected);
  FillFileList(port);
  ShowLineAtSelection(port, selected);
}

void RenameSelectedFile(PagePort& port) {
  const int32_t selected = port.Selection(kFileListBox);
  if (selected < 0) {
    return;
  }
  char line[kLineCapacity];
  port.GetLine(kFileListBox, selected, line, sizeof line);
  FileLine parts;
  SplitFileLine(line, &parts);
  char newName[kPathBufferSize] = {};
  if (!port.AskNewName(parts.name, parts.renamed, newName)) {
    return;
  }
  const size_t length = std::strlen(newName);
  if (length == std::strlen(parts.name) &&
      OSCompareBytes(newName, parts.name, static_cast<int32_t>(length),
                     static_cast<int32_t>(length)) == 0) {
    newName[0] = 0;  // its own name: not renamed (a change of case is a rename)
  }
  std::snprintf(line, sizeof line, "%s\t%s\t%s", parts.name, newName, parts.path);
  port.ReplaceLine(kFileListBox, selected, line);
  // Remove and Rename are enabled by the selection, so the replaced line is selected again.
  port.Select(kFileListBox, selected);
  // A line whose file has left the list (two entries shown as one line) has no slot.
  if (selected >= Solution().fileCount) {
    return;
  }
  // Stored at once and not only on leaving the page, because the check for duplicate output names
  // that follows reads the stored names.
  StoreRenamedName(selected, newName);
}

int32_t HandleFilesPage(PagePort& port, const PageEvent& event) {
  switch (event.kind) {
    case PageEventKind::kCreated:
      PrepareNewPage(port);
      port.SetTabStops(kFileListBox, 103, 250);
      break;
    case PageEventKind::kActivated:
      // The box must be filled before the buttons are updated, as an empty one blocks Next.
      FillFileList(port);
      port.AcceptDroppedFiles(true);
      UpdateFilesPageButtons(port, true);
      break;
    case PageEventKind::kLeaving:
      port.AcceptDroppedFiles(false);
      StoreFileList(port);
      break;
    case PageEventKind::kNextPressed:
      return PageAfter(kFilesPage);
    case PageEventKind::kBackPressed:
      return PageBefore(kFilesPage);
    case PageEventKind::kFilesDropped:
      AddDroppedFiles(port, event.paths, event.pathCount);
      UpdateFilesPageButtons(port, true);
      break;
    case PageEventKind::kCommand:
      switch (event.control) {
        case kAddButton:
          AddFileFromDialog(port);
          UpdateFilesPageButtons(port, true);
          break;
        case kRemoveButton:
          RemoveSelectedFile(port);
          UpdateFilesPageButtons(port, true);
          break;
        case kRenameButton:
          RenameSelectedFile(port);
          UpdateFilesPageButtons(port, true);
          break;
        case kFileListBox:
          // A plain click or selection change alters no names, so the wizard buttons can stay; a
          // double click renames, and then they are worked out again.
          UpdateFilesPageButtons(port, false);
          if (event.command == CommandKind::kDoubleClicked) {
            RenameSelectedFile(port);
            UpdateFilesPageButtons(port, true);
          }
          break;
        default:
          UpdateFilesPageButtons(port, true);
          break;
      }
      break;
    default:
      break;
  }
  return kGoOn;
}
