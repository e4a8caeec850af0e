// Deletion of entries and whole directories (delete.cpp), behind LocalDelete and the
// replacement of an entry by a put.
#pragma once

#include <cstdint>

#include "engine/read/node_format.h"

// Deletion (upkeep: the node's entry in its parent is removed before its first own entry
// goes, and entered anew afterwards).
[[nodiscard]] bool DeleteEntry(Cursor* cursor, bool upkeep);
[[nodiscard]] bool RemoveRange(Cursor* cursor, bool upkeep);
// C stands where a search in kSearchHighestMatch mode matched the absolute path.
[[nodiscard]] bool DeleteFound(Cursor* cursor, uint8_t* path);
