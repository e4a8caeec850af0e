// The small interface through which the page logic works a page: controls by number, the
// wizard's buttons and page selection, the dialogs a page opens and the file-type registry.
// The Win32 layer implements it over a dialog window; tests over a fake page. The page logic
// never sees a window handle or a message parameter.
#pragma once

#include <cstdint>

#include "fslayer/file_specs.h"

// Control number 0 stands for the window itself: its text is the caption.
inline constexpr int32_t kWindowCaption = 0;

// The five states of Back, Next and Finish (Cancel is always available).
enum class WizardButtons : uint8_t {
  kNextOnly,
  kBackOnly,
  kBackNext,
  kBackFinish,
  kBackDisabledFinish,
};

// What the file-type registry knows of an extension.
enum class FileTypeAnswer : uint8_t {
  kUnknown,    // no key for the extension, or the registry cannot be read
  kNoDefault,  // a key without a readable default value
  kHasType,    // a key whose default value (the file type) was delivered
};

class PagePort {
 public:
  virtual ~PagePort() = default;

  // The native window messages are shown over (null for none).
  virtual void* Owner() = 0;

  // Texts in the Windows character set. GetText gives the length copied, at most
  // capacity - 1, and always ends the text with a zero byte.
  virtual int32_t GetText(int32_t control, char* text, int32_t capacity) = 0;
  virtual void SetText(int32_t control, const char* text) = 0;
  virtual void LimitText(int32_t control, int32_t characters) = 0;
  [[nodiscard]] virtual bool IsChecked(int32_t control) = 0;
  virtual void SetChecked(int32_t control, bool checked) = 0;
  [[nodiscard]] virtual bool IsEnabled(int32_t control) = 0;
  virtual void Enable(int32_t control, bool enabled) = 0;
  // Keyboard focus, with the whole text selected when `selectAll`.
  virtual void Focus(int32_t control, bool selectAll) = 0;

  // Lines of a list box or items of a drop-down list. Selection -1 means none.
  virtual void ClearLines(int32_t control) = 0;
  virtual void AddLine(int32_t control, const char* text) = 0;
  virtual void ReplaceLine(int32_t control, int32_t index, const char* text) = 0;
  virtual int32_t LineCount(int32_t control) = 0;
  virtual int32_t GetLine(int32_t control, int32_t index, char* text, int32_t capacity) = 0;
  virtual int32_t Selection(int32_t control) = 0;
  virtual void Select(int32_t control, int32_t index) = 0;
  virtual void SetRedraw(int32_t control, bool redraw) = 0;
  // List box tab stops in dialog units.
  virtual void SetTabStops(int32_t control, int32_t first, int32_t second) = 0;
  // Makes a drop-down list's open part as wide as its widest item.
  virtual void FitDropDownWidth(int32_t control) = 0;

  // Fonts: created once for the process from this page's font.
  virtual void CreatePageFonts() = 0;
  virtual void UseTitleFont(int32_t control) = 0;
  virtual void UseLabelFont(int32_t control) = 0;

  // The wizard around the page.
  virtual void SetWizardButtons(WizardButtons state) = 0;
  virtual void SelectPage(int32_t page) = 0;
  virtual void ShowWizard() = 0;
  virtual void HideWizard() = 0;
  // Tells the wizard that the page refuses to finish. It has no effect: what refuses Finish
  // is the page's answer (kRefuse), which the wizard gives once the page's handler has
  // returned, over whatever this set; and the answer to a drop of files is read by no one.
  // A build started from the page says it where it refuses before anything was made
  // (page_build.h).
  virtual void RefuseFinish() = 0;
  virtual void AcceptDroppedFiles(bool accept) = 0;

  // Dialogs the page opens. Each gives true when the user confirmed.
  [[nodiscard]] virtual bool AskOpenFile(char path[kPathBufferSize]) = 0;
  // The rename dialog for a file now called `currentName`, renamed `renamedName` (empty
  // when it is not); `newName` receives what the dialog gives back.
  [[nodiscard]] virtual bool AskNewName(const char* currentName, const char* renamedName,
                                        char newName[kPathBufferSize]) = 0;
  [[nodiscard]] virtual bool AskFolder(char path[kPathBufferSize]) = 0;

  // The file type registered for `extension` (without its dot).
  virtual FileTypeAnswer LookUpFileType(const char* extension, char* type, int32_t capacity) = 0;
};
