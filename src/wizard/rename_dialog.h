// The rename dialog (IDD_RENAME_FILE): its logic over the same port as the pages, so that the Win32
// dialog procedure only forwards its messages here.
#pragma once

#include "wizard/page_port.h"

// Opening: the caption names the file, the field shows the renamed name or else the
// current name.
void OpenRenameDialog(PagePort& dialog, const char* currentName, const char* renamedName);
// Any command of the edit field: OK only while the text holds no forbidden character.
void UpdateRenameDialog(PagePort& dialog);
// OK: the field's text, cleaned and adapted to the extension choice, in `newName`.
void ConfirmRenameDialog(PagePort& dialog, char newName[kPathBufferSize]);
