#include "builder/update/file_references.h"

#include <vector>

#include "builder/driver/build_log.h"
#include "builder/update/big_value_io.h"
#include "builder/update/reference_names.h"
#include "builder/update/reference_paths.h"
#include "builder/update/reference_rewrite.h"
#include "builder/update/rewrite_passes.h"
#include "fslayer/compare_text.h"
#include "fslayer/counted_string.h"
#include "resources/resource.h"
#include "solution/solution_state.h"

namespace {

// What one pass left a reference holding, and when the passes come back to it.
struct ReferenceState {
  DirectoryKey key;
  int32_t name;      // its number in the index; kNoName when the visit found none
  int32_t nextPass;  // the next pass that visits it
};

constexpr int32_t kNoName = -1;

class PassRunner {
 public:
  PassRunner(EngineId db, EngineId list, EngineId ref, BigValueRequest* request,
             const uint8_t* fileName, RewritePasses* passes)
      : db_(db), list_(list), ref_(ref), request_(request), fileName_(fileName), passes_(*passes) {}

  // The first pass: every reference of [32, 5] in key order, the keys read in batches so
  // that what a visit changes never disturbs the walk. False when [32, 5] does not exist
  // (logged).
  bool RunFirstPass() {
    const bool found = WalkReferences(db_, list_, [this](const DirectoryKey& key) {
      states_.push_back(ReferenceState{key, kNoName, 0});
      Visit(states_.size() - 1, 0);
    });
    if (!found) {
      LogFileProblem(fileName_, IDS_LOG_ITEMS_MISSING);
    }
    return found;
  }

  // The later passes, from `pass` on. No visit adds or removes a reference of [32, 5], so
  // every pass would walk the references of the first; a pass visits only those it
  // rewrites and those without a name part, whose visit logs in every pass. The others it
  // would only have read. Gives the number of passes made: all, or up to the one in which
  // the file was found damaged (the passes after it are left to RewriteFileReferences).
  int32_t RunLaterPasses(int32_t pass) {
    for (; pass < static_cast<int32_t>(passes_.Count()); ++pass) {
      for (size_t i = 0; i < states_.size(); ++i) {
        if (states_[i].nextPass != pass) {
          continue;
        }
        Visit(i, pass);
        if (LocalIsDamaged(db_)) {
          FinishBatchOnDamage(i, pass);
          return pass + 1;
        }
      }
    }
    return pass;
  }

 private:
  void Visit(size_t i, int32_t pass) {
    ReferenceState& state = states_[i];
    Str255 name;
    if (RewriteReference(db_, ref_, request_, fileName_, state.key,
                         passes_[static_cast<size_t>(pass)], name)) {
      state.name = passes_.NameNumber(name);
      state.nextPass = passes_.NextMatch(state.name, pass + 1);
    } else {
      state.name = kNoName;
      state.nextPass = pass + 1;
    }
  }

  // On a damaged file every engine call fails from then on. A pass then goes on to the end
  // of the batch of keys it holds, each reference of it logged as one that is no directory,
  // and finds no further batch.
  void FinishBatchOnDamage(size_t i, int32_t pass) {
    const size_t batchEnd = (i / kDirectoryKeyBatch + 1) * kDirectoryKeyBatch;
    for (size_t next = i + 1; next < batchEnd && next < states_.size(); ++next) {
      Visit(next, pass);
    }
  }

  EngineId db_, list_, ref_;
  BigValueRequest* request_;
  const uint8_t* fileName_;
  RewritePasses& passes_;
  std::vector<ReferenceState> states_;
};

}  // namespace

void RunRewritePasses(EngineId db, const uint8_t* fileName, RewritePasses* passes) {
  if (passes->Count() == 0) {
    return;
  }
  EngineId list = 0;
  EngineId ref = 0;
  LocalGetNewId(&list);
  LocalGetNewId(&ref);
  BigValueRequest request;
  SetUpReferenceRequest(&request);
  size_t done = passes->Count();  // without ids, no pass could take its own either
  if (list != 0 && ref != 0) {
    PassRunner runner(db, list, ref, &request, fileName, passes);
    done = 1;
    if (runner.RunFirstPass() && !LocalIsDamaged(db)) {
      done = static_cast<size_t>(runner.RunLaterPasses(1));
    }
  }
  BigBufferFree(&request);
  if (ref != 0) {
    LocalFreeId(ref);
  }
  if (list != 0) {
    LocalFreeId(list);
  }
  // Without [32, 5], or once the file is damaged, each pass finds nothing to walk and says
  // so; the passes themselves, one at a time, show it.
  for (size_t p = done; p < passes->Count(); ++p) {
    const RewritePass& pass = (*passes)[p];
    RewriteFileReferences(db, fileName, pass.oldName1, pass.oldName2, pass.newName);
  }
}

void RewriteFileReferences(EngineId db, const uint8_t* fileName, const uint8_t* oldName1,
                           const uint8_t* oldName2, const uint8_t* newName) {
  RewritePasses pass;
  pass.Add(oldName1, oldName2, newName);
  RunRewritePasses(db, fileName, &pass);
}

void MakeNormalizePasses(RewritePasses* passes) {
  for (int32_t j = Solution().fileCount - 1; j >= 0; --j) {
    ReferenceNames names;
    GetReferenceNames(j, &names);
    passes->Add(names.full, names.bareWithQB5, names.bare);
  }
}

void MakeRenamePasses(RewritePasses* passes) {
  for (int32_t j = Solution().fileCount - 1; j >= 0; --j) {
    ReferenceNames names;
    GetReferenceNames(j, &names);
    if (!OSEqualStrNoCase(names.bare, names.output)) {
      passes->Add(names.bare, names.bare, names.output);
    }
  }
}

void NormalizeFileReferences(EngineId db, const uint8_t* fileName) {
  RewritePasses passes;
  MakeNormalizePasses(&passes);
  RunRewritePasses(db, fileName, &passes);
}

void RenameFileReferences(EngineId db, const uint8_t* fileName) {
  RewritePasses passes;
  MakeRenamePasses(&passes);
  RunRewritePasses(db, fileName, &passes);
}
