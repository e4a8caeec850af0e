// The structural check behind CheckDatabaseStructure (engine/structure_check.h says what it
// holds a file to), one concern per file:
//   structure_check.cpp  the entry point and the order of the check: the root, the levels
//                        from the root down, the free list, the blocks in neither; findings,
//                        notes, block reads, the file's length
//   version_notes.cpp    the version check's verdict, and notes on the version entries' magic
//                        texts where they differ from what the engine writes
//   level_walk.cpp       the walk of a level's sibling chain, its match with the separators
//                        above, and the check of every node of the level
//   early_check.cpp      the walk's early check of each node while it is still in the cache,
//                        undone at the first thing it would report
//   separator_bounds.cpp each separator held to the last entry of its node's left sibling and
//                        to its node's first content
//   free_list.cpp        the free list's members and links
//   check_paths.cpp,     keys and paths as the check keeps, compares and shows them
//   check_paths.h
// This header declares the checker they share; it is internal to the check.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/check/check_paths.h"
#include "engine/read/node_format.h"
#include "engine/structure_check.h"

namespace structure_check {

enum : uint8_t { kRoleNone = 0, kRoleTree = 1, kRoleFree = 2 };

struct Separator {
  int32_t child;
  PackedPath path;
  int32_t holder;    // the index node it is in
  int32_t position;  // and where
};

// One directory open while a level is read: its opener's bytes (as the prefix of a later
// node must repeat them) and the last key seen inside it.
struct OpenDirectory {
  std::string opener;
  Key key;
  Key last;
  bool any = false;
};

class Checker {
 public:
  Checker(OpenFileRecord* file, StructureFindingSink sink, StructureFindingSink noteSink,
          void* context)
      : file_(file), sink_(sink), noteSink_(noteSink), context_(context) {}

  int32_t Run(StructureCheckStats* stats);

 private:
  static constexpr int32_t kMaxFindings = 200;
  static constexpr int32_t kVersionEntrySize = 16;  // tag, length 14, a zero, 13 characters

  // The state of a level's check from node to node: the directories open and the top
  // level's last key.
  struct LevelState {
    std::vector<OpenDirectory> open;
    bool topClosed = false;
    Key topLast;
    bool topAny = false;
  };

  // What the early check of LevelBelow has done to a level so far, to be undone.
  struct EarlyCheck {
    bool active = false;
    size_t checked = 0;  // nodes of the chain checked
    LevelState level;
    int64_t leafEntriesBefore = 0;
    int32_t findingsBefore = 0;  // the findings when the walk of the level began
  };

  // structure_check.cpp
  void Finding(const char* format, ...);
  void Note(const char* format, ...);
  void CheckPartBlock();
  uint8_t* RoleOf(int32_t b);
  BlockBuffer* Block(int32_t n);

  // version_notes.cpp
  bool CheckVersionCheck();
  void NoteMagicTexts(bool versionCheckAccepts);
  void NoteVersionEntry(const char* where, const uint8_t* entry, const char* magic);

  // level_walk.cpp
  bool LevelBelow(int16_t l, const std::vector<Separator>& children, std::vector<int32_t>* out,
                  bool* paired, bool* checked, std::vector<Separator>* checkedChildren);
  bool MatchSeparators(int16_t l, const std::vector<Separator>& children,
                       std::vector<int32_t>* level);
  bool CheckLevel(int16_t l, const std::vector<int32_t>& nodes,
                  const std::vector<Separator>& bounds, std::vector<Separator>* children);
  bool CheckNode(int16_t l, const std::vector<int32_t>& nodes, size_t i, int32_t expectNext,
                 const std::vector<Separator>& bounds, LevelState* st,
                 std::vector<Separator>* children);

  // early_check.cpp
  EarlyCheck BeginEarlyCheck();
  void EarlyCheckAfterStep(int16_t l, const std::vector<Separator>& children,
                           const std::vector<int32_t>& chain, EarlyCheck* early,
                           std::vector<Separator>* checkedChildren);
  void EarlyCheckAtChainEnd(int16_t l, const std::vector<Separator>& children,
                            const std::vector<int32_t>& chain, EarlyCheck* early,
                            std::vector<Separator>* checkedChildren);
  bool KeepEarlyCheck(bool paired, EarlyCheck* early, std::vector<Separator>* checkedChildren);
  void EarlyCheckNode(int16_t l, const std::vector<Separator>& children,
                      const std::vector<int32_t>& chain, int32_t expectNext, EarlyCheck* early,
                      std::vector<Separator>* checkedChildren);
  void UndoEarlyCheck(EarlyCheck* early, std::vector<Separator>* checkedChildren);

  // separator_bounds.cpp
  void CheckSeparatorBounds(const std::vector<int32_t>& nodes, size_t i, const Separator& sep);
  bool IsIndexNode(int32_t b);
  bool FirstContentPath(int32_t b, Path* path, bool* closer, size_t* context);
  bool LastEntryPath(int32_t b, Path* path);

  // free_list.cpp
  void CheckFreeList(int32_t head);

  OpenFileRecord* file_;
  StructureFindingSink sink_;
  StructureFindingSink noteSink_;
  void* context_;
  int32_t findings_ = 0;
  int32_t notes_ = 0;
  int32_t highest_ = 0;
  int32_t leaves_ = 0;
  int32_t indexNodes_ = 0;
  int32_t freeBlocks_ = 0;
  int64_t leafEntries_ = 0;
  std::vector<uint8_t> role_;
  // LevelBelow's early check: while it runs, findings and reads give it up instead; the
  // blocks it gave the tree role, to be taken back when it is undone.
  bool early_ = false;
  bool earlyFailed_ = false;
  std::vector<int32_t> earlyMarked_;
  // Scratch room of CheckSeparatorBounds and LastEntryPath, reused for every node.
  Path firstScratch_;
  Path lastScratch_;
  Path closedScratch_;
  std::vector<EntryShape> openScratch_;
};

}  // namespace structure_check
