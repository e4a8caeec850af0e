// The name under which the usage and the version line show the program, the one a user
// types: "zuzararur" natively, "zuzararur-cli" for the Windows console program, which sets it
// at start-up. Only those two texts carry it: the "zuzararur:" that begins the progress lines
// and the program's own messages names the tool, the same in both programs, so that a
// pipeline's filter for them fits either; the progress lines come from a layer below the
// shell, too.
#pragma once

void SetHeadlessProgramName(const char* name);
const char* HeadlessProgramName();
