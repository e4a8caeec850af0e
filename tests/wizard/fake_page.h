// A page made of plain records: every control by number with its text, check state,
// enabled state, lines and selection; the wizard buttons last set; answers queued for the
// dialogs a page opens; and a file-type registry the test fills.
#pragma once

#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "wizard/page_events.h"
#include "wizard/page_port.h"

// One record serves every kind of control, so a check box simply leaves `lines` unused. A limit of
// 0 means no limit, and a selection of -1 means no line is selected.
struct FakeControl {
  std::string text;
  bool checked = false;
  bool enabled = true;
  int32_t limit = 0;
  std::vector<std::string> lines;
  int32_t selection = -1;
  int32_t font = 0;  // 1 title, 2 label
};

// Send, Command and Drop build a PageEvent and hand it to HandlePageEvent with this page as the
// port. The handler then calls back into the overrides below, which only read or change records,
// so a test acts, then reads the records directly.
class FakePage : public PagePort {
 public:
  // An edit field reports a change of its text as a real one does, through this page's
  // handler, when `page` is set.
  int32_t page = 0;
  // Looking up a number creates its record, so a control the page never touched reads as enabled,
  // unchecked and empty instead of failing.
  std::map<int32_t, FakeControl> controls;
  WizardButtons buttons = WizardButtons::kBackOnly;
  int32_t buttonSettings = 0;
  int32_t selectedPage = 0;
  bool wizardShown = false;
  int32_t wizardHidings = 0;
  int32_t finishRefusals = 0;
  bool acceptsDrops = false;
  bool fontsCreated = false;
  std::vector<int32_t> tabStops;

  std::deque<std::string> openFileAnswers;  // empty string: the user cancels
  std::deque<std::string> folderAnswers;
  // The rename dialog: gets the dialog's own fake page after it opened; gives false to
  // cancel. Without one, the dialog is cancelled.
  std::function<bool(FakePage& dialog)> renameUser;
  // Keyed by the extension exactly as the page passes it; the lookup is case-sensitive.
  std::map<std::string, std::pair<FileTypeAnswer, std::string>> fileTypes;

  FakeControl& operator[](int32_t control) { return controls[control]; }

  void* Owner() override { return this; }
  int32_t GetText(int32_t control, char* text, int32_t capacity) override {
    const std::string& t = controls[control].text;
    // `capacity` must be at least 1, as one byte is kept for the terminator: "Sales" with a
    // capacity of 4 gives "Sal" and returns 3.
    const size_t n = std::min(t.size(), static_cast<size_t>(capacity - 1));
    std::memcpy(text, t.data(), n);
    text[n] = 0;
    return static_cast<int32_t>(std::strlen(text));
  }
  // The text is cut to the control's limit and stored before the change is reported, so the
  // handler already reads the new text. The report runs inside this call, so a handler that sets
  // text comes back in here. The window caption is neither cut nor reported.
  void SetText(int32_t control, const char* text) override {
    FakeControl& c = controls[control];
    std::string t = text;
    if (c.limit > 0 && control != kWindowCaption && t.size() > static_cast<size_t>(c.limit)) {
      t.resize(static_cast<size_t>(c.limit));
    }
    c.text = t;
    if (page != 0 && control != kWindowCaption) {
      Command(control, CommandKind::kTextChanged);
    }
  }
  void LimitText(int32_t control, int32_t characters) override {
    // Applies to later SetText calls only; text already in the control is not cut.
    controls[control].limit = characters;
  }
  bool IsChecked(int32_t control) override { return controls[control].checked; }
  void SetChecked(int32_t control, bool checked) override { controls[control].checked = checked; }
  bool IsEnabled(int32_t control) override { return controls[control].enabled; }
  void Enable(int32_t control, bool enabled) override { controls[control].enabled = enabled; }
  void Focus(int32_t, bool) override {}
  void ClearLines(int32_t control) override {
    controls[control].lines.clear();
    controls[control].selection = -1;
  }
  void AddLine(int32_t control, const char* text) override {
    controls[control].lines.emplace_back(text);
  }
  void ReplaceLine(int32_t control, int32_t index, const char* text) override {
    // at() throws on an index outside the list, so a wrong index from the page fails the test
    // instead of touching other memory.
    controls[control].lines.at(static_cast<size_t>(index)) = text;
  }
  int32_t LineCount(int32_t control) override {
    return static_cast<int32_t>(controls[control].lines.size());
  }
  int32_t GetLine(int32_t control, int32_t index, char* text, int32_t capacity) override {
    const std::string& t = controls[control].lines.at(static_cast<size_t>(index));
    const size_t n = std::min(t.size(), static_cast<size_t>(capacity - 1));
    std::memcpy(text, t.data(), n);
    text[n] = 0;
    return static_cast<int32_t>(n);
  }
  int32_t Selection(int32_t control) override { return controls[control].selection; }
  void Select(int32_t control, int32_t index) override {
    FakeControl& c = controls[control];
    // An index outside the current lines clears the selection, so lines have to be added before
    // one is selected: with two lines, 1 is kept and 2 becomes -1. No event is sent; Choose does
    // that.
    c.selection = index >= 0 && index < static_cast<int32_t>(c.lines.size()) ? index : -1;
  }
  void SetRedraw(int32_t, bool) override {}
  void SetTabStops(int32_t, int32_t first, int32_t second) override { tabStops = {first, second}; }
  void FitDropDownWidth(int32_t) override {}
  void CreatePageFonts() override { fontsCreated = true; }
  void UseTitleFont(int32_t control) override { controls[control].font = 1; }
  void UseLabelFont(int32_t control) override { controls[control].font = 2; }
  void SetWizardButtons(WizardButtons state) override {
    buttons = state;
    ++buttonSettings;
  }
  void SelectPage(int32_t p) override { selectedPage = p; }
  void ShowWizard() override { wizardShown = true; }
  void HideWizard() override {
    wizardShown = false;
    // Counted because a later ShowWizard sets wizardShown again, which would hide from a test that
    // the wizard was ever hidden.
    ++wizardHidings;
  }
  void RefuseFinish() override { ++finishRefusals; }
  void AcceptDroppedFiles(bool accept) override { acceptsDrops = accept; }
  bool AskOpenFile(char path[kPathBufferSize]) override { return Answer(openFileAnswers, path); }
  bool AskFolder(char path[kPathBufferSize]) override { return Answer(folderAnswers, path); }
  bool AskNewName(const char* currentName, const char* renamedName,
                  char newName[kPathBufferSize]) override;
  FileTypeAnswer LookUpFileType(const char* extension, char* type, int32_t capacity) override {
    auto found = fileTypes.find(extension);
    if (found == fileTypes.end()) {
      // `type` is left untouched here.
      return FileTypeAnswer::kUnknown;
    }
    std::snprintf(type, static_cast<size_t>(capacity), "%s", found->second.second.c_str());
    return found->second.first;
  }

  // The user's actions on this page.
  int32_t Send(PageEventKind kind) {
    PageEvent event;
    event.kind = kind;
    // The handler's answer goes back to the caller; FakeWizard steers by it. Command drops it.
    return HandlePageEvent(page, *this, event);
  }
  void Command(int32_t control, CommandKind command) {
    PageEvent event;
    event.kind = PageEventKind::kCommand;
    event.control = control;
    event.command = command;
    HandlePageEvent(page, *this, event);
  }
  // A check box toggles, then reports the click, as an automatic check box does.
  void Click(int32_t control) {
    // The enabled state is not consulted, so a test that cares checks it separately.
    controls[control].checked = !controls[control].checked;
    Command(control, CommandKind::kClicked);
  }
  void Press(int32_t button) { Command(button, CommandKind::kClicked); }
  void Type(int32_t control, const std::string& text) { SetText(control, text.c_str()); }
  void Choose(int32_t control, int32_t item, CommandKind kind = CommandKind::kSelectionChanged) {
    // Selected before the event, since the handler asks the port for the selection.
    Select(control, item);
    Command(control, kind);
  }
  void Drop(const std::vector<std::string>& paths) {
    // These pointers borrow from `paths` and hold only until HandlePageEvent returns.
    std::vector<const char*> raw;
    for (const std::string& p : paths) {
      raw.push_back(p.c_str());
    }
    PageEvent event;
    event.kind = PageEventKind::kFilesDropped;
    event.paths = raw.data();
    event.pathCount = static_cast<int32_t>(raw.size());
    HandlePageEvent(page, *this, event);
  }

 private:
  static bool Answer(std::deque<std::string>& answers, char path[kPathBufferSize]) {
    // An empty queue and an empty front string both cancel and leave `path` alone, but the empty
    // string is used up: {"", "data"} cancels once, then answers "data".
    if (answers.empty() || answers.front().empty()) {
      if (!answers.empty()) {
        answers.pop_front();
      }
      return false;
    }
    std::snprintf(path, kPathBufferSize, "%s", answers.front().c_str());
    answers.pop_front();
    return true;
  }
};

// The wizard around the pages: the order of events for Next, Back and Finish, with Next,
// Back and Finish pressable only in the button states that show them enabled.
class FakeWizard {
 public:
  std::map<int32_t, FakePage> pages;
  int32_t current = 0;
  bool finished = false;

  // Creates a page on first use and sends kCreated just once, so a page keeps its records when the
  // user returns to it. The number is set before the event because Send passes it on and SetText
  // reports changes only when it is nonzero. References stay valid as other pages are added, since
  // map nodes do not move.
  FakePage& Page(int32_t number) {
    FakePage& p = pages[number];
    if (p.page == 0) {
      p.page = number;
      p.Send(PageEventKind::kCreated);
    }
    return p;
  }
  FakePage& Current() { return Page(current); }

  // Jumps straight to a page: the one open before gets no kLeaving event and no button state is
  // checked.
  void Open(int32_t first) {
    current = first;
    Page(first).Send(PageEventKind::kActivated);
  }
  // False when the button is not enabled or the page refused.
  bool Next() { return Move(true); }
  bool Back() { return Move(false); }
  bool Finish() {
    const WizardButtons b = Current().buttons;
    if (b != WizardButtons::kBackFinish) {
      return false;
    }
    finished = Current().Send(PageEventKind::kFinishPressed) == kGoOn;
    return finished;
  }

 private:
  // The button event comes first and may name a target; then kLeaving may still refuse; only then
  // does `current` change and the target get kActivated. Back is open in every state but
  // kNextOnly, including the one with Finish disabled.
  bool Move(bool forward) {
    const WizardButtons b = Current().buttons;
    const bool enabled = forward ? (b == WizardButtons::kNextOnly || b == WizardButtons::kBackNext)
                                 : (b != WizardButtons::kNextOnly);
    if (!enabled) {
      return false;
    }
    const int32_t answer =
        Current().Send(forward ? PageEventKind::kNextPressed : PageEventKind::kBackPressed);
    if (answer == kStayOnPage) {
      return false;
    }
    // An answer of 0 means the neighbouring page, any other number the page to go to: from page 3
    // forward, 0 leads to 4 and 6 leads to 6.
    const int32_t target = answer != 0 ? answer : current + (forward ? 1 : -1);
    if (Current().Send(PageEventKind::kLeaving) != kGoOn) {
      return false;
    }
    current = target;
    Page(target).Send(PageEventKind::kActivated);
    return true;
  }
};
