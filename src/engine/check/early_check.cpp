// The early check of a level, which spares a sound file the second read of every level:
// while LevelBelow walks a level's sibling chain, each node is checked as CheckLevel would
// check it as soon as its right sibling is known, when the node is still in the cache. It
// gives no findings and reads nothing itself; at the first thing it would report, or a block
// it would have to read again, it is undone, and CheckLevel reads the level again. Apart from
// the walk it speeds up, as the walk's verdicts do not depend on it.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/check/checker.h"

namespace structure_check {

Checker::EarlyCheck Checker::BeginEarlyCheck() {
  EarlyCheck early;
  early.findingsBefore = findings_;
  earlyMarked_.clear();
  early.active = findings_ < kMaxFindings;
  early.leafEntriesBefore = leafEntries_;
  return early;
}

// The walk has just read the last node of `chain`: while the chain and the separators pair by
// place, the node before it is checked, as its right sibling is known now.
void Checker::EarlyCheckAfterStep(int16_t l, const std::vector<Separator>& children,
                                  const std::vector<int32_t>& chain, EarlyCheck* early,
                                  std::vector<Separator>* checkedChildren) {
  if (early->active) {
    const size_t at = chain.size() - 1;
    if (at >= children.size() || children[at].child != chain.back()) {
      UndoEarlyCheck(early, checkedChildren);
    } else if (at > 0) {
      // the node before it, whose right sibling this is
      EarlyCheckNode(l, children, chain, chain.back(), early, checkedChildren);
    }
  }
}

// The walk has reached the end of the chain: the last node is checked, and the check is
// undone unless the chain has one node for every separator and the level closed its top
// level.
void Checker::EarlyCheckAtChainEnd(int16_t l, const std::vector<Separator>& children,
                                   const std::vector<int32_t>& chain, EarlyCheck* early,
                                   std::vector<Separator>* checkedChildren) {
  if (early->active && !chain.empty()) {
    EarlyCheckNode(l, children, chain, 0, early, checkedChildren);  // the last node
  }
  if (early->active && (chain.size() != children.size() || !early->level.topClosed)) {
    UndoEarlyCheck(early, checkedChildren);
  }
}

// After the chain was matched with the separators: the early check stands only when they
// paired and the walk found nothing; true when it stands.
bool Checker::KeepEarlyCheck(bool paired, EarlyCheck* early,
                             std::vector<Separator>* checkedChildren) {
  if (early->active && (!paired || findings_ != early->findingsBefore)) {
    UndoEarlyCheck(early, checkedChildren);
  }
  earlyMarked_.clear();  // kept: the roles are those CheckLevel would have given
  return early->active;
}

// The next node of the chain checked as CheckLevel would, with findings and reads turned
// into giving the early check up.
void Checker::EarlyCheckNode(int16_t l, const std::vector<Separator>& children,
                             const std::vector<int32_t>& chain, int32_t expectNext,
                             EarlyCheck* early, std::vector<Separator>* checkedChildren) {
  early_ = true;
  earlyFailed_ = false;
  const bool on =
      CheckNode(l, chain, early->checked, expectNext, children, &early->level, checkedChildren);
  early_ = false;
  if (!on || earlyFailed_) {
    UndoEarlyCheck(early, checkedChildren);
  } else {
    ++early->checked;
  }
}

void Checker::UndoEarlyCheck(EarlyCheck* early, std::vector<Separator>* checkedChildren) {
  if (!early->active) {
    return;
  }
  early->active = false;
  for (const int32_t b : earlyMarked_) {
    role_[static_cast<size_t>(b)] = kRoleNone;
  }
  earlyMarked_.clear();
  leafEntries_ = early->leafEntriesBefore;
  checkedChildren->clear();
}

}  // namespace structure_check
