// Folds of a node into a neighbour (fold_nodes.cpp): a node that holds nothing but openers or
// nothing but closers has no separator path of its own to be entered under, so its entries
// join the sibling they belong with instead.
#pragma once

#include <cstdint>

#include "engine/vorm.h"

// Whether node x's own entries are all openers whose directories go on in its right sibling,
// which repeats x's content as its context prefix; whether they are all closers that fit at
// the end of its left sibling. Blocks 1 and 2 never fold.
[[nodiscard]] bool OpenersFoldIntoRight(OpenFileRecord* file, int32_t x);
[[nodiscard]] bool ClosersFoldIntoLeft(OpenFileRecord* file, int32_t x);
// The folds themselves: x is freed and ids in it continue where its entries went (the same
// position of the right sibling; position p + shift of the left one, at its end). Separators
// are left to the caller. REQUIRES: the matching test above holds.
[[nodiscard]] bool FoldOpenersIntoRight(OpenFileRecord* file, int32_t x);
[[nodiscard]] bool FoldClosersIntoLeft(OpenFileRecord* file, int32_t x, int32_t* shift);
