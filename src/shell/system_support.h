// What the shell asks of the platform at start-up and shutdown (system_support_*.cpp).
#pragma once

// True when the operating system is new enough; the Windows program refuses versions
// before Windows 95 and NT 4.0. The native build has no such versions and always passes.
[[nodiscard]] bool IsSupportedSystem();
// The component library that shortcut resolution needs (COM on Windows; nothing natively).
void StartComponentLibrary();
void StopComponentLibrary();
