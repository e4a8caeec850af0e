// CheckDatabaseStructure and the order of its check: the version check and its notes, the
// root, the levels from the root down, the free list, and the blocks in neither; with what
// every part uses, findings and notes given, blocks read, the role table and the file's
// length. The parts themselves are the other files of check/ (checker.h lists them).
#include "engine/structure_check.h"

#include <cstdarg>
#include <cstdio>
#include <utility>
#include <vector>

#include "engine/cache/block_cache.h"
#include "engine/check/checker.h"
#include "engine/id_table.h"
#include "fslayer/result_codes.h"

namespace structure_check {

int32_t Checker::Run(StructureCheckStats* stats) {
  NoteMagicTexts(CheckVersionCheck());
  if (stats != nullptr) {  // so far; the separators' notes come with the blocks
    stats->notes = notes_;
  }
  BlockBuffer* root = Block(1);
  if (root == nullptr) {
    return findings_;
  }
  const int16_t rootLevel = root->level;
  highest_ = root->next;
  const int32_t freeHead = root->prev;
  if (rootLevel < 1 || rootLevel > 40) {
    Finding("root: level %d is not that of an index node", rootLevel);
    return findings_;
  }
  if (highest_ < 2 || static_cast<uint32_t>(highest_) > file_->blockLimit) {
    Finding("root: highest block %d does not match the file's %u blocks", highest_,
            file_->blockLimit);
    return findings_;
  }
  if (static_cast<uint32_t>(highest_) != file_->blockLimit) {
    Finding("file: %u blocks long, but the highest block in use is %d", file_->blockLimit,
            highest_);
  }
  CheckPartBlock();
  role_.assign(static_cast<size_t>(highest_) + 1, kRoleNone);
  std::vector<int32_t> level{1};
  // The separators above `level`, one per node in its order, when they pair with its nodes
  // by place (empty otherwise): CheckLevel holds each node to its separator as it reads it.
  std::vector<Separator> bounds;
  // Set when LevelBelow checked the level below as it read it (with its separators).
  bool checkedAlready = false;
  std::vector<Separator> checkedChildren;
  for (int16_t l = rootLevel; l >= 0 && findings_ < kMaxFindings; --l) {
    std::vector<Separator> children;
    if (checkedAlready) {
      children = std::move(checkedChildren);
    } else if (!CheckLevel(l, level, bounds, &children)) {
      break;
    }
    if (l == 0) {
      leaves_ = static_cast<int32_t>(level.size());
      break;
    }
    indexNodes_ += static_cast<int32_t>(level.size());
    std::vector<int32_t> below;
    bool paired = false;
    checkedChildren.clear();
    if (!LevelBelow(static_cast<int16_t>(l - 1), children, &below, &paired, &checkedAlready,
                    &checkedChildren)) {
      break;
    }
    level = below;
    bounds.clear();
    if (paired) {
      bounds = std::move(children);
    }
  }
  CheckFreeList(freeHead);
  for (int32_t b = 1; b <= highest_ && findings_ < kMaxFindings; ++b) {
    const uint8_t* role = RoleOf(b);
    if (role != nullptr && *role == kRoleNone) {
      Finding("block %d: neither in the tree nor on the free list", b);
    }
  }
  if (stats != nullptr) {
    stats->levels = rootLevel;
    stats->leaves = leaves_;
    stats->indexNodes = indexNodes_;
    stats->freeBlocks = freeBlocks_;
    stats->highestBlock = highest_;
    stats->leafEntries = leafEntries_;
    stats->notes = notes_;
  }
  return findings_;
}

void Checker::Finding(const char* format, ...) {
  if (early_) {
    earlyFailed_ = true;  // LevelBelow's early check is undone; CheckLevel reports it
    return;
  }
  ++findings_;
  if (sink_ == nullptr || findings_ > kMaxFindings) {
    return;
  }
  char text[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  sink_(context_, text);
}

void Checker::Note(const char* format, ...) {
  ++notes_;
  if (noteSink_ == nullptr || notes_ > kMaxFindings) {
    return;
  }
  char text[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  noteSink_(context_, text);
}

// The block count above is rounded down; LocalVerify wants the exact length, so bytes
// after the last whole block are damage too. (The old layout is never verified.)
void Checker::CheckPartBlock() {
  uint32_t length = 0;
  if ((file_->flags & kFileOldLayout) != 0 || OSGetEOF(file_->handle, &length) != kNoErr) {
    return;
  }
  if (length % kBlockSize != 0) {
    Finding("file: %u bytes long, %u bytes after its last whole block", length,
            length % kBlockSize);
  }
}

// The role table covers blocks 0 .. highest only, while links may name any block of the
// file (a file can be longer than its highest block says): every look-up comes here.
uint8_t* Checker::RoleOf(int32_t b) {
  if (b < 0 || static_cast<size_t>(b) >= role_.size()) {
    return nullptr;
  }
  return &role_[static_cast<size_t>(b)];
}

BlockBuffer* Checker::Block(int32_t n) {
  if (n < 1 || static_cast<uint32_t>(n) > file_->blockLimit) {
    Finding("block %d: outside the file", n);
    return nullptr;
  }
  if (early_) {
    // The early check only looks at what the walk has just read; anything else would be a
    // read CheckLevel makes again, so it gives the check up instead.
    BlockBuffer* cached = FindCachedBlock(file_, n);
    if (cached == nullptr) {
      earlyFailed_ = true;
    }
    return cached;
  }
  BlockBuffer* b = GetBlock(file_, n);
  if (b == nullptr) {
    Finding("block %d: cannot be read", n);
  }
  return b;
}

}  // namespace structure_check

int32_t CheckDatabaseStructure(EngineId id, StructureFindingSink sink, void* context,
                               StructureCheckStats* stats, StructureFindingSink noteSink) {
  IdEntry* entry = BoundIdEntryOf(id);
  if (entry == nullptr) {
    if (sink != nullptr) {
      sink(context, "the engine id is not bound to a database");
    }
    return 1;
  }
  // The check reads every block, level by level along the sibling chains, which after a
  // compaction run in block order: a read-only file is read ahead for its duration.
  OpenFileRecord* file = entry->file;
  const bool readAhead = (file->flags & (kFileReadOnly | kFileOldLayout)) == kFileReadOnly;
  if (readAhead) {
    file->flags |= kFileReadAhead;
  }
  const int32_t findings = structure_check::Checker(file, sink, noteSink, context).Run(stats);
  if (readAhead) {
    file->flags &= static_cast<uint8_t>(~kFileReadAhead);
  }
  return findings;
}
