// The solution name derived from its template (IDS_SOLUTION_NAME_TEMPLATE, "^0 Solution"): "^0"
// stands for the primary file's base name.
#pragma once

// Derives the name from the template; the caller decides whether the name may change
// (it may not once the name-edited flag is on).
void UpdateSolutionName();
