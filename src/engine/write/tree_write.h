// The write side of the tree, one concern per file, each with its header:
//   put.cpp                         LocalPut and LocalPutPtr: values stored, directories made
//   delete.cpp, delete.h            LocalDelete; entries and whole directories deleted, also
//                                   across nodes and levels
//   insert.cpp, insert.h            an entry built and inserted into a node
//   split.cpp, allocate.cpp,        node splits and the root's growth; blocks taken from and
//   split_and_allocate.h            given back to the free list, the allocation retry
//   separator.cpp,                  a node's entry in its parent: entered, removed, pointed
//   closed_directory_separator.cpp, elsewhere; the path of a node that begins with a closer
//   separators.h
//   fold_nodes.cpp, fold_nodes.h    a node without a key of its own folded into a neighbour
//   id_tracking.cpp, id_tracking.h  the positions held in id entries kept valid as bytes move
//   write_common.cpp,               checked node reads, the changeable id, the re-read of a
//   write_common.h                  cursor's node, the bound on nested write calls
// This header holds what they share of the file's layout.
//
// Root block fields: the root (block 1) has no siblings; its prev field is the head of the
// free list and its next field the highest block in use (at most kHighestBlock).
// Free list: a free block has level -1, next 0, first 0, used 0 and its prev field names the
// next free block (0 ends the list). A run of nodes released at once by a directory deletion
// joins the list unchanged: only its first node gets the free header; the others keep their
// old fields and their prev links, which already chain them, continue the list.
//
// Every operation of the write side returns false when it met structure it cannot follow
// (the file is then marked damaged) or could not get a block; the caller stops at once.
// Buffers are never held across a call that may read other blocks: nodes are read again by
// number.
#pragma once

// kHighestBlock, the bound on the free list's growth, is the cache's: it never grows a file
// beyond it either.
#include "engine/cache/block_cache.h"
