// The builder's progress folder: what the build shows while it runs and how the user cancels
// it. This header holds the bar's arithmetic (build_progress.cpp) and the platform's display
// (build_progress_win32.cpp, build_progress_posix.cpp); build_progress_lines.h the lines on
// standard error; cancel_check.h the cancel check with its platform halves.
//
// The Windows program shows the progress dialog (IDD_PROGRESS: the animation
// IDC_PROGRESS_ANIMATION playing IDR_PROGRESS_ANIMATION, the status text IDC_PAGE_TITLE, the
// progress bar IDC_PROGRESS_BAR with the range 0 to 100) and, after a build the user started,
// the "Solution Created" dialog (IDD_SOLUTION_CREATED). The native build writes a line on
// standard error for each phase and each file instead, and so does the Windows console
// program (build_progress_lines.h).
#pragma once

#include <cstdint>

#include "builder/driver/build_state.h"

// Moves the progress bar. With a runtime the copy and update phases take 20 points each and
// the runtime engine 40; without, copy and update take 50 each. The copy and update phases
// pass count - index (the files started so far), the runtime writer its payload number.
void SetBuildProgress(int16_t kind, int32_t step);
// The bar position of SetBuildProgress, for its callers and tests.
int32_t BuildProgressPosition(int16_t kind, int32_t step);

// ---- Platform side (build_progress_win32.cpp, build_progress_posix.cpp) -------------------

// Creates the modeless progress dialog without owner, shows and paints it; its status text
// reads "Creating solution folder..." until the copy phase begins.
void OpenProgressDialog();
// Destroys it (when open) and forgets its handle.
void CloseProgressDialog();
// The progress dialog's window while it is open (an HWND), for the wizard's message loop to
// hand it its keyboard messages; null otherwise, and always null where progress is lines.
// The handle is kept here with the dialog and crosses to no other library.
[[nodiscard]] void* ProgressDialogWindow();
void HideProgressDialog();
// Stops the animation and closes its clip, before a message box covers the dialog.
void StopProgressAnimation();
// The status text: string `number` of the string table.
void ShowProgressStatus(int32_t number);
// The bar's new position; `name` is the file being worked on (Windows character set, may be
// null) for the native progress line.
void ShowProgressPosition(int16_t kind, int32_t step, int32_t position, const char* name);
// The modal "Solution Created" dialog naming the folder just built.
void ShowSolutionCreated(const char* folder);
// The build's display waits: the progress dialog stays up 3 seconds before the opening check
// and each phase at least a second, so that it can be read. Where progress is that dialog
// this is WaitUntil (start, milliseconds); the native build's progress lines need no time
// on screen, so there it returns at once.
void WaitForProgressDisplay(uint32_t start, uint32_t milliseconds);

void ShowWaitCursor();
// Ends the program once control returns to the message loop (the Windows quit message with
// exit code 1); natively the entry point ends after the build by itself.
void PostBuildQuit();
