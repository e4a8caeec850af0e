// A reference's descriptor and its entry in the reference index.
//
// Descriptor [32, 5, R, 1], a counted value of 17 + 8 * n bytes:
//   offset  0  1       length of what follows
//   offset  1  1       kept as stored
//   offset  2  4       check sum: over the reference's values, each value's length plus all
//                      of its bytes, unsigned 32-bit, big-endian
//   offset  6  10      kept as stored
//   offset 16  2       n, big-endian
//   offset 18  8 * n   per value, in key order: 4 bytes key (the tag of a four-byte
//                      component, else the component's first byte as a 32-bit number),
//                      4 bytes value length, big-endian
// The length byte caps n at 29.
//
// Reference index [32, 1, C, R]: one empty value per reference, in the directory named by
// the four-byte component C, the reference's check sum in big-endian order.
#pragma once

#include <cstdint>

#include "engine/vorm.h"

inline constexpr int32_t kMaxDescriptorEntries = 29;

// Recomputes the descriptor of reference R (a one-component key path) from the values the
// reference holds now, and moves its index entry when the check sum changed.
void ReindexFileReference(EngineId db, const uint8_t* fileName, const uint8_t* reference);
