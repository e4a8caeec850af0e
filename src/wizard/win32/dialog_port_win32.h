// The page interface over a dialog window: a wizard page or the rename dialog.
#pragma once

#include <windows.h>

#include "wizard/page_port.h"

class DialogPort : public PagePort {
 public:
  explicit DialogPort(HWND dialog) : dialog_(dialog) {}

  void* Owner() override { return dialog_; }
  int32_t GetText(int32_t control, char* text, int32_t capacity) override;
  void SetText(int32_t control, const char* text) override;
  void LimitText(int32_t control, int32_t characters) override;
  [[nodiscard]] bool IsChecked(int32_t control) override;
  void SetChecked(int32_t control, bool checked) override;
  [[nodiscard]] bool IsEnabled(int32_t control) override;
  void Enable(int32_t control, bool enabled) override;
  void Focus(int32_t control, bool selectAll) override;
  void ClearLines(int32_t control) override;
  void AddLine(int32_t control, const char* text) override;
  void ReplaceLine(int32_t control, int32_t index, const char* text) override;
  int32_t LineCount(int32_t control) override;
  int32_t GetLine(int32_t control, int32_t index, char* text, int32_t capacity) override;
  int32_t Selection(int32_t control) override;
  void Select(int32_t control, int32_t index) override;
  void SetRedraw(int32_t control, bool redraw) override;
  void SetTabStops(int32_t control, int32_t first, int32_t second) override;
  void FitDropDownWidth(int32_t control) override;
  void CreatePageFonts() override;
  void UseTitleFont(int32_t control) override;
  void UseLabelFont(int32_t control) override;
  void SetWizardButtons(WizardButtons state) override;
  void SelectPage(int32_t page) override;
  void ShowWizard() override;
  void HideWizard() override;
  void RefuseFinish() override;
  void AcceptDroppedFiles(bool accept) override;
  [[nodiscard]] bool AskOpenFile(char path[kPathBufferSize]) override;
  [[nodiscard]] bool AskNewName(const char* currentName, const char* renamedName,
                                char newName[kPathBufferSize]) override;
  [[nodiscard]] bool AskFolder(char path[kPathBufferSize]) override;
  FileTypeAnswer LookUpFileType(const char* extension, char* type, int32_t capacity) override;

 private:
  HWND Control(int32_t control) const;
  [[nodiscard]] bool IsComboBox(int32_t control) const;
  HWND dialog_;
};

// Dialogs a page opens (file_dialogs_win32.cpp, rename_dialog_win32.cpp).
[[nodiscard]] bool ShowOpenFileDialog(HWND owner, char path[kPathBufferSize]);
[[nodiscard]] bool ShowFolderBrowser(HWND owner, char path[kPathBufferSize]);
[[nodiscard]] bool ShowRenameDialog(HWND owner, const char* currentName, const char* renamedName,
                                    char newName[kPathBufferSize]);
