// Works the tool's windows from outside, as a user would, with window messages: finds the
// wizard and the dialogs the tool opens, clicks, types, chooses lines, presses the wizard's
// buttons, answers message boxes, and saves a screenshot of every window it passes. Every
// wait has a time limit; a check that fails is reported and counted, never waited on.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

class ToolDriver {
 public:
  ToolDriver(std::string caseName, std::string shotFolder);
  ~ToolDriver();

  // Starts `program` with `arguments` as its command line.
  bool Start(const std::string& program, const std::string& arguments);
  // Waits for the program to end; gives its exit code, or -1 when it did not end in time
  // (it is then ended).
  int WaitForExit(DWORD milliseconds);
  bool Running();

  // The wizard window, once it is visible.
  HWND Wizard();
  HWND Page();
  // Waits until the current page shows `title` (IDC_PAGE_TITLE); saves its screenshot.
  bool WaitForPage(const char* title, DWORD milliseconds = 15000);

  // A top-level window of the tool with this caption (prefix when `prefix`) that holds
  // control `control` (0: any); null when none appears in time.
  HWND WaitForDialog(const char* caption, int control, DWORD milliseconds, bool prefix = false,
                     HWND exclude = nullptr);
  // Waits for a "Caution" box, checks its text holds `expected`, saves it and presses OK.
  bool AnswerCaution(const char* expected, DWORD milliseconds = 15000);

  // Controls of the current page.
  void Click(int control);      // check box or button, waiting for it
  void PostClick(int control);  // a button whose handler opens a modal dialog
  void Type(int control, const char* text);
  std::string Text(int control);
  bool Checked(int control);
  bool Enabled(int control);
  void ChooseLine(int control, int line);
  void DoubleClickLine(int control, int line);
  int LineCount(int control);
  std::string Line(int control, int line);

  // The keyboard: the control of the tool that has the focus (null when none), and a key
  // pressed and released there. The key messages are posted, so they pass through the
  // tool's message loop and its dialog handling, as typed keys do. `heldDown`: the repeat of
  // a key that was already down, without its release.
  HWND Focused();
  void PressKey(UINT key, bool heldDown = false);

  // The wizard's buttons: PSBTN_BACK, PSBTN_NEXT, PSBTN_FINISH, PSBTN_CANCEL.
  void Press(int button);
  bool ButtonEnabled(int button);
  // Button states that pages set are applied when the tool's message loop next runs: waits
  // up to three seconds for the state.
  bool ButtonIs(int button, bool enabled);

  bool Shot(HWND window, const std::string& what);
  bool Check(bool condition, const std::string& what);
  bool WaitUntil(const std::function<bool()>& condition, DWORD milliseconds);

  int failures = 0;
  DWORD processId = 0;

 private:
  std::string case_;
  std::string shots_;
  int shotNumber_ = 0;
  PROCESS_INFORMATION process_ = {};  // its first thread runs the tool's message loop
  HWND wizard_ = nullptr;
};
