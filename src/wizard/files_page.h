// Solution files page (IDD_FILES_PAGE): while it is current its list box is the working copy of the
// file list. Each line is: long file name, tab, renamed name (may be empty), tab, full
// long path; the path lies beyond the box's visible width.
#pragma once

#include "wizard/page_port.h"

void FillFileList(PagePort& port);
void AddFileListLine(PagePort& port, const char* fullPath, const char* renamedName);
void StoreFileList(PagePort& port);
[[nodiscard]] bool HasDuplicateOutputNames();
void UpdateFilesPageButtons(PagePort& port, bool withWizardButtons);
void AddFileFromDialog(PagePort& port);
void AddDroppedFiles(PagePort& port, const char* const* paths, int32_t count);
void RemoveSelectedFile(PagePort& port);
void RenameSelectedFile(PagePort& port);
