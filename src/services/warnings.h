// Warnings: things the tool noticed and passed over (an options-file line it does not know),
// which change nothing it does. Whoever shows them installs a sink: the headless program
// writes them on standard error; without a sink (the Windows program) they go nowhere, so
// the wizard behaves as it always has.
#pragma once

// `text` is one line without its line end.
using WarningSink = void (*)(void* context, const char* text);
// Null removes the sink.
void SetWarningSink(WarningSink sink, void* context);
void ReportWarning(const char* text);

// Whether a warning refuses the start (the headless program's --strict): the reader that
// warned then refuses it, so that nothing is built from a file the user did not mean.
void SetWarningsRefuseStart(bool refuse);
[[nodiscard]] bool WarningsRefuseStart();
