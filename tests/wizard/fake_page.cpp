/*
 * Runs the rename dialog on a page of its own, lets the test's renameUser act on it, and yields a
 * name only if control 1 is enabled.
 */
#include "fake_page.h"

#include "wizard/rename_dialog.h"

bool FakePage::AskNewName(const char* currentName, const char* renamedName,
                          char newName[kPathBufferSize]) {
  FakePage dialog;
  dialog[kWindowCaption].text = "Rename \"^0\"";
  OpenRenameDialog(dialog, currentName, renamedName);
  if (!renameUser || !renameUser(dialog)) {
    return false;
  }
  if (!dialog[1].enabled) {
    return false;  // OK cannot be pressed
  }
  ConfirmRenameDialog(dialog, newName);
  return true;
}
