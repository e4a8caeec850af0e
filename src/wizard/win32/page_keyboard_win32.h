// The keyboard on the wizard's pages and dialogs, where a control's own handling would
// otherwise keep a key from the dialog or leave the focus nowhere.
#pragma once

#include <windows.h>

// A multi-line edit field that does not take Enter for a new line (no ES_WANTRETURN) wraps
// a long text but is a one-line field to the keyboard: Enter and Escape go to the dialog
// (the default button, Cancel). Applied to every such field of `dialog`.
void LeaveEnterAndEscapeToDialog(HWND dialog);

// Before `control` is disabled: when it, or a window inside it, has the focus, the focus goes
// on to the next control that can take it in the tab order of the top-level dialog, as Tab
// would move it. A disabled window keeps no focus, so the keyboard would otherwise act
// nowhere until the user clicks.
void MoveFocusOffControl(HWND control);
