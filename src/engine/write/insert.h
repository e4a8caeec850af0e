// Building an entry and inserting it into a node (insert.cpp): what a put hands to the write
// side, and what the separators of the index levels are entered with.
#pragma once

#include <cstdint>

#include "engine/read/key_path.h"
#include "engine/read/node_format.h"

inline constexpr int32_t kBigEntryValue = 210;  // above: split keeps the entry left if it fits

// An entry being built: the header (tag and key) sits in cursor->key with its length in
// key[0]; cursor->kind is data or opener; cursor->isLong is set for raw values (explicit
// length). Counted values carry their length byte; raw values are `rawLength` bytes.
struct EntryValue {
  const uint8_t* bytes;  // counted: the length byte first; raw: the bytes
  int32_t rawLength;     // raw values only
};

// Prepares the entry for the reader's component at the cursor's end and inserts it.
[[nodiscard]] bool BuildEntry(Cursor* cursor, const ComponentReader* reader,
                              const EntryValue& value);
// Whether the entry BuildEntry would make for the reader's component fits into a node of its
// own at the cursor's start, with the context prefix a node carries there (InsertEntry refuses
// one that does not, before anything changes). False on damage.
[[nodiscard]] bool EntryFitsAt(const Cursor* cursor, const ComponentReader* reader,
                               const EntryValue& value, bool isLong, bool* fits);
// Inserts the built entry at cursor->start, splitting as needed; afterwards cursor->end is
// just after the entry (on the closer for an opener, so that the next component goes in).
[[nodiscard]] bool InsertEntry(Cursor* cursor, const EntryValue& value, int32_t valuePartLength);
