// Which page Next and Back lead to, decided from the options as they stand at that moment:
// the primary file page only for a runtime, kiosk mode or custom menus, the runtime and
// extension pages only for a runtime.
#pragma once

#include <cstdint>

int32_t PageAfter(int32_t page);
int32_t PageBefore(int32_t page);
