// The file the build's current step works on, which the build error message names when the
// step fails and the file layer could not name it itself (a damaged copy, a file the
// engine refused). Setting it starts a step: the file layer's record of its last refused
// call is cleared with it, so that the message can only blame a failure of this step, never
// an older one the build went past.
#pragma once

#include <cstdint>

// Solution file `index`: its full path (the user's file, for the opening check and the
// copy), or "the copy of NAME" for the steps that work on its copy in the solution folder.
void SetBuildSubjectEntry(int32_t index, bool copy);
// Any other name (null or "": none).
void SetBuildSubject(const char* name);
// "" when no step named one.
const char* BuildSubject();
