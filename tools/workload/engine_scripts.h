// Seeded scripts for `vormtool apply` (the language of tools/vormtool/script_runner.h) that
// drive the engine through splits, merges, directories and large values:
//
//   ordered      N puts of ascending keys [64, n] (right-hand splits), values of 16 to 255
//                bytes, every 50th of 600 to 1000
//   descending   the same keys in descending order (left-hand splits)
//   random       N operations on random keys of one to three components (random bytes,
//                0x00 and 0xFF included): 80% new puts, 15% overwrites of a key put before
//                with a value of another length, 5% deletions of such a key
//   delete-half  N/2 puts of random keys, then half of them deleted in random order, so
//                that leaves fall empty and merge
//   tree         N operations over nested directories: mkdir (which empties a directory
//                that exists), puts inside them, big values of 0 bytes to 70 KB put, grown
//                and shrunk, deletions of big values and of whole directories; a squeeze
//                and a compress after a third, a compress after two thirds
//
// The same kind, seed and count always give the same text.
#pragma once

#include <cstdint>
#include <string>

// False for an unknown kind.
bool MakeEngineScript(const std::string& kind, uint64_t seed, int operations, std::string* out);
