// The design lock ("Permanently prevent modification of database structure"), applied to
// every copy right after its options record is stored. Through the engine's key operations
// on the open copy it deletes the records that let the product change the database's
// structure, sets the locked bit of the file flags, takes the design privileges out of every
// access record and stores a new check sum over the access records:
//   [3, 0], [4, 0], [17, 0], [23, 5, 0], [23, 14, 0], [33, 0], [251, 0]   deleted
//   [3, 5, K, 5]     deleted unless [3, 5, K, 2] starts with 3; [3, 5, K, 25] always deleted
//   [4, 5, K, 3, 0], [4, 5, K, 10, 0]                                      deleted
//   [2, 24]          file flags: bit 0x40 of the third data byte set
//   [23, 5, 5, K, 1] access record: data byte 0 + 1 (mod 256), data byte 2 &= 0x67
//   [23, 5, 2]       access check: 0, then the check sum, unsigned 32-bit, big-endian
// Missing records are skipped; failures of the file itself show when the update phase
// compacts and closes the copy. The lock fails (10001, the file damaged) when a key of the
// file cannot be part of a path, a key of no bytes say: the records under it are left as
// they are rather than a path without the key naming another record.
#pragma once

#include <cstdint>

#include "engine/vorm.h"
#include "fslayer/result_codes.h"

// The access check sum starts from this fixed value. It is shared with the product that
// reads the files, so it never changes once files carry it; ours spells "QBLK" so that an
// access check is told from an empty value at a glance in a dump.
inline constexpr uint32_t kAccessCheckSeed = 0x51424C4Bu;

// 0, 10001 (kErrDamaged) for a key no path can hold, -1 without a free engine id.
[[nodiscard]] OSErr ApplyDesignLock(EngineId db);
// Tells the build's observer what ApplyDesignLock would remove and store in the file, and
// changes nothing (the file may be open read-only): the dry run's plan. Gives what
// ApplyDesignLock would.
[[nodiscard]] OSErr PlanDesignLock(EngineId db);
// Adds one access record, as stored after the lock, to the running access check: 1 when its
// length is not 36 plus its data byte 35, then each big-endian word of the record from its
// length byte on ((length + 4) / 4 of them, zero past the value) XORed in. `record` is the
// counted value in a buffer of at least 260 bytes.
void AddAccessRecord(uint32_t* check, const uint8_t* record);
