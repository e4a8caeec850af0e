// The write side of the tree: entries built and inserted with node splits, blocks allocated
// and freed, separators entered, removed and redirected in the index levels, and the
// tracking that keeps the positions held in id entries valid while bytes move.
//
// Root block fields: the root (block 1) has no siblings; its prev field is the head of the
// free list and its next field the highest block in use (at most kHighestBlock).
// Free list: a free block has level -1, next 0, first 0, used 0 and its prev field names the
// next free block (0 ends the list). A run of nodes released at once by a directory deletion
// joins the list unchanged: only its first node gets the free header; the others keep their
// old fields and their prev links, which already chain them, continue the list.
//
// Every operation here returns false when it met structure it cannot follow (the file is
// then marked damaged) or could not get a block; the caller stops at once. Buffers are
// never held across a call that may read other blocks: nodes are read again by number.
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
// Moves cursor->start .. used into a new right sibling, which it returns (0 on failure).
[[nodiscard]] int32_t SplitNode(Cursor* cursor);
// The root's content moves into a new child; the cursor follows it.
[[nodiscard]] bool GrowRoot(Cursor* cursor);
// A block for a new node: the head of the free list, else one past the highest block. 0 when
// none can be had (the failure hook then got 10200).
[[nodiscard]] int32_t AllocateNode(OpenFileRecord* file);
// Unlinks node n from its siblings and puts it at the head of the free list.
[[nodiscard]] bool FreeNode(OpenFileRecord* file, int32_t n);
// Where the entries of a node went when InsertSeparator folded it into a neighbour instead
// of entering it (block 0: it was entered): position p of the node is p + shift of block.
// When instead the node took the last entry of its left sibling (a node that begins with a
// closer, closed_directory_separator.cpp): the `movedSize` bytes from position `movedFrom`
// of block `movedFromBlock` now begin at position `movedTo` of the node, and its own entries
// after them lie `movedSize` further on (movedFrom 0: nothing moved).
struct FoldedInto {
  int32_t block = 0;
  int32_t shift = 0;
  int32_t movedFromBlock = 0;
  int32_t movedFrom = 0;
  int32_t movedTo = 0;
  int32_t movedSize = 0;
};
// Enters node x in its parent under its separator path. When that path is taken by a
// neighbour because one of the two holds nothing but openers or nothing but closers, that
// one is folded into the other (fold_nodes.cpp), which keeps the one entry; `folded`, when
// given, says where x went if it was the one folded and freed.
[[nodiscard]] bool InsertSeparator(OpenFileRecord* file, int32_t x, FoldedInto* folded = nullptr);
// Folds (fold_nodes.cpp). Whether node x's own entries are all openers whose directories go
// on in its right sibling, which repeats x's content as its context prefix; whether they are
// all closers that fit at the end of its left sibling. Blocks 1 and 2 never fold.
[[nodiscard]] bool OpenersFoldIntoRight(OpenFileRecord* file, int32_t x);
[[nodiscard]] bool ClosersFoldIntoLeft(OpenFileRecord* file, int32_t x);
// The folds themselves: x is freed and ids in it continue where its entries went (the same
// position of the right sibling; position p + shift of the left one, at its end). Separators
// are left to the caller. REQUIRES: the matching test above holds.
[[nodiscard]] bool FoldOpenersIntoRight(OpenFileRecord* file, int32_t x);
[[nodiscard]] bool FoldClosersIntoLeft(OpenFileRecord* file, int32_t x, int32_t* shift);
// The entry of node x in its parent: removed (nothing changes when there is none; false only
// on damage), or pointed at block b (false when there is none or on damage).
[[nodiscard]] bool RemoveSeparator(OpenFileRecord* file, int32_t x);
[[nodiscard]] bool RepointSeparator(OpenFileRecord* file, int32_t x, int32_t b);
// What the search for node x's entry needs of the node itself: a separator path. False on
// damage (marked), as RepointSeparator refuses then.
[[nodiscard]] bool NodeHasSeparatorPath(OpenFileRecord* file, int32_t x);
// For a node x that begins with a closer: an entry just after the directory that closes
// there, outside that directory (where files written by an earlier version of the engine
// enter such a node), is removed (nothing changes when it is not there). A deletion of the
// directory with upkeep off needs it: the level above lost only the entries inside the
// directory.
// *removed, when given, says whether there was one.
[[nodiscard]] bool RemoveSeparatorAfterClosedDirectory(OpenFileRecord* file, int32_t x,
                                                       bool* removed = nullptr);
// Such an entry, when node x has one, is replaced by the one inside the directory, so that a
// file an earlier version wrote comes out as this one writes it. False on damage.
[[nodiscard]] bool EnterInsideClosedDirectory(OpenFileRecord* file, int32_t x);
// The same for every node of the file, found from the separators in the index levels: only
// those whose key ends with 00 can lie just after a directory (closed_directory_separator.cpp);
// and a node entered under FF FF below its left sibling's key at or above FF FF (the format's
// rule alone) is entered above it. LocalCompress runs it first, so that every file the tool
// compacts comes out with such nodes where this version enters them. False on damage.
[[nodiscard]] bool EnterClosedDirectoriesInside(OpenFileRecord* file);
// Whether node x's first own entry is a closer.
[[nodiscard]] bool NodeBeginsWithCloser(OpenFileRecord* file, int32_t x);
// For a node x whose first own entry is a closer, `path` (its ordinary separator path on
// entry, the context and FF FF) becomes the path it is entered under, inside the directory
// that closes there and above every entry of its left sibling (closed_directory_separator.cpp).
// Where no such path exists, x's closers were folded into its left sibling (folded->block)
// or x took its left sibling's last entry (folded->movedFrom, `path` then its ordinary path).
// False on damage.
[[nodiscard]] bool ClosedDirectorySeparator(OpenFileRecord* file, int32_t x, uint8_t* path,
                                            FoldedInto* folded);

// Deletion (upkeep: the node's entry in its parent is removed before its first own entry
// goes, and entered anew afterwards).
[[nodiscard]] bool DeleteEntry(Cursor* cursor, bool upkeep);
[[nodiscard]] bool RemoveRange(Cursor* cursor, bool upkeep);
// C stands where a search in kSearchHighestMatch mode matched the absolute path.
[[nodiscard]] bool DeleteFound(Cursor* cursor, uint8_t* path);

// Id tracking: positions after `a` in block `from` now lie in block `to` at +(b - a).
void MoveTracking(OpenFileRecord* file, int32_t from, int32_t a, int32_t to, int32_t b);
// Positions a .. b-1 of the block were removed.
void RemoveTracking(OpenFileRecord* file, int32_t block, int32_t a, int32_t b);
// Pointers scoped in block l whose directory no longer closes there move up to the highest
// level that holds their directory's opener.
void RescopePointers(OpenFileRecord* file, int32_t l);
// Compaction cut the file before block `firstCut`: a current entry in a block from there on
// is lost (kLostBlock). Scopes are left as they are.
void LosePositionsFrom(OpenFileRecord* file, int32_t firstCut);
// Before the leaves strictly between blocks c and t->block are freed unread (a directory
// deleted as a whole, t on the directory's opener in t's context prefix): the ids standing
// in those leaves go onto that opener, so that cutting t's end of the directory leaves them
// where it leaves the ids that stood in t's part of it.
void TrackOntoDirectoryEnd(OpenFileRecord* file, int32_t c, const Cursor* t);
// Nodes were freed without being read, so the ids standing in them are not known: no id's
// current entry may be taken as the place to continue a lookup from.
void ForgetQuickKeys(OpenFileRecord* file);

// Whether an insertion can get the blocks it may need (splits at every level and a new
// root); when not, the caller runs the allocation retry before it searches.
[[nodiscard]] bool EnoughBlocksForInsert(OpenFileRecord* file);
// The merge of adjacent leaves behind LocalSqueeze, without progress.
int32_t MergeLeaves(OpenFileRecord* file);

// The node of block n as a checked node buffer, or null (file marked damaged).
[[nodiscard]] BlockBuffer* WritableNode(OpenFileRecord* file, int32_t n);
// Bounds the mutual recursion of insertion and deletion through the index levels: a tree
// cannot be deeper than this, so more means a loop in damaged structure.
class WriteDepthGuard {
 public:
  explicit WriteDepthGuard(OpenFileRecord* file);
  ~WriteDepthGuard();
  [[nodiscard]] bool ok() const { return ok_; }

 private:
  bool ok_;
};
