// The build's progress as lines on standard error: a line per phase (its status text) and
// per file or payload started, with the bar's position in percent. The native build always
// shows progress this way; the Windows console program chooses it at start-up instead of the
// progress dialog, so that nothing waits on a window and a pipeline's log gets the lines.
#pragma once

#include <cstdint>

// On Windows: from now on the platform side of build_progress.h shows these lines, without
// the dialogs, the display waits, the wait cursor or the quit message. Called once at
// start-up by the console program; the Windows program never calls it, and the native side
// shows nothing else, so it asks nobody.
void ShowProgressAsLines();
[[nodiscard]] bool ProgressShownAsLines();

// The lines themselves, one for each call of build_progress.h's platform side that shows
// something.
void WriteProgressOpenedLine();
void WriteProgressStatusLine(int32_t number);
void WriteProgressPositionLine(int16_t kind, int32_t step, int32_t position, const char* name);
void WriteSolutionCreatedLine(const char* folder);
