// The read side of the tree: how nodes and key paths are read, searched and stepped through.
// Nothing here changes a node; the write side builds on these files.
//   node_format.cpp, node_format.h  nodes, entries and their bounded decoding; the cursor's
//                                   forward reads across right siblings
//   key_path.cpp, key_path.h        key paths: their components, limits and comparison
//   tree_search.cpp, tree_search.h  the search down the tree, the walk through one directory
//                                   level, the context of a position
//   lookup.cpp, lookup.h            where an id's lookup starts, the quick key, the current
//                                   entry after a search, values and keys handed out
//   local_get.cpp                   LocalGet and LocalNext: lookups and forward steps
//   local_prev.cpp                  LocalPrev: steps backwards through a directory
//   pointers.cpp                    LocalGetPtr, LocalSetPtr, LocalCopyPtr, LocalEqPtr,
//                                   LocalGetFilePtr: ids whose scope is one directory
//   last_leaf.cpp, last_leaf.h      the last leaf of a put as the start of the next put's search
//   last_leaf_state.h               what the engine's state keeps of that leaf between puts
// This header only maps the folder; include the header of what you use.
#pragma once
