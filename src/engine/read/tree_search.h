// The search down the tree and the walks within one directory level.
//
// A search starts at a node and position (the cursor's end) and matches the components of a
// key path level by level with FindInLevel; in an index node it then descends into the child
// of the last separator passed. Separators are only lower bounds of their nodes, so a search
// that enters a node too far to the left reads on across right siblings. A node's separator
// path is built from its first own entry: a data entry k gives context + k, an opener k gives
// context + k + 00, a closer gives context + FF FF.
#pragma once

#include <cstdint>

#include "engine/read/key_path.h"
#include "engine/read/node_format.h"

// Search modes besides a level number (0: down to the leaves).
enum : int16_t { kSearchHighestOpener = 32766, kSearchHighestMatch = 32767 };
enum : int { kFoundInLevel = 0, kPassedInLevel = 1, kEndOfNode = 2, kLevelFailed = 3 };

// Searches the rest of the current directory for `component` from end. kFoundInLevel: the
// cursor stands on the entry; kPassedInLevel: on the first greater entry or the closer;
// kEndOfNode: stopAtNodeEnd was set and the node ended; kLevelFailed: damage.
[[nodiscard]] int FindInLevel(Cursor* cursor, const uint8_t* component, bool stopAtNodeEnd);
// The directories open at the cursor's end in its node, as components of (tagBase + key
// length) and key bytes: with tagBase 0 a key path, with 0xC0 the context prefix a node
// starting there carries. Maintains child and previous child; end becomes the scan position.
// `output` is a counted string with 256 bytes of room. False on damage.
[[nodiscard]] bool ContextPath(Cursor* cursor, uint8_t* output, uint8_t tagBase);
// 1 found, 0 not found (also on damage; the file is then marked damaged). `path` is a
// 128-byte working buffer that may be made absolute in place.
[[nodiscard]] int SearchTree(int16_t mode, Cursor* cursor, uint8_t* path, ComponentReader* reader);
// The separator path of a node (ordinary rule). False on damage.
[[nodiscard]] bool SeparatorPath(BlockBuffer* node, uint8_t* output);
// True when the directory level at the cursor's end does not close inside its node.
[[nodiscard]] bool LevelEndsInNode(const Cursor* cursor);
// Skips the contents of the opener the cursor stands on, up to and including its closer,
// across nodes. False on damage; kEndOfNode when stopAtNodeEnd was set and the node ended.
[[nodiscard]] int SkipDirectory(Cursor* cursor, bool stopAtNodeEnd);
