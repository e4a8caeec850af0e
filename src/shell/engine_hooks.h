// What the shell gives the engine: the progress hooks (only the step hook, the cancel
// check, and the eighth entry do anything) and the failure hook.
#pragma once

// True to let the engine go on; false (with the build's cancel status set to -128) when the
// user asked to cancel.
[[nodiscard]] bool EngineCancelCheck();
// Installs the progress hooks and the failure hook.
void InstallEngineHooks();
// The routine handed to OSInitSupport; the layer keeps it without calling it.
void ShellQuitRoutine();
