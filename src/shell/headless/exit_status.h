// The headless program's exit status, a CI tool's:
//   0    built (without the auto option: the intake succeeded)
//   1    the build failed after it started (a phase failed); its folder is removed
//   2    the start failed and nothing was created: an argument, the options file, an input
//        or the location cannot be used, or the build stopped before making its folder
//   130  the build was cancelled (Ctrl-C, Escape); its folder is removed
// The Windows program keeps the exit codes of its message loop.
#pragma once

inline constexpr int kExitBuilt = 0;
inline constexpr int kExitBuildFailed = 1;
inline constexpr int kExitStartFailed = 2;
inline constexpr int kExitCancelled = 130;

// The status for the description and the last build as they stand after the start.
int HeadlessExitStatus();
