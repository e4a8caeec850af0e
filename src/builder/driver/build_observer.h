// What a build tells an observer about its work, for a report of it (the headless program's
// --report and --dry-run): the phases as they start, the file being updated, each file
// reference rewritten and each record written or removed. The observer only listens: with
// none set the build makes no call it would not make anyway, and with one set it makes only
// reads of values it rewrites, so what the build writes and logs is the same either way.
#pragma once

#include <cstdint>

enum class RecordChange : uint8_t { kWritten, kRemoved };

// A byte string that may be absent (a reference without that value).
struct ObservedBytes {
  const uint8_t* bytes = nullptr;  // null: no such value
  int32_t length = 0;
};

struct ReferenceRewrite {
  int32_t fileIndex = -1;              // the solution file whose copy holds the reference
  const uint8_t* reference = nullptr;  // its key under [32, 5], a key path of one component
  const uint8_t* oldName = nullptr;    // the name part before and after, counted, in the
  const uint8_t* newName = nullptr;    // engine character set
  ObservedBytes oldRelativePath;       // "RPTH" before and after
  ObservedBytes newRelativePath;
  ObservedBytes oldFullPath;  // "FPTH" before; the rewrite deletes it
};

struct BuildObserver {
  void* context = nullptr;
  void (*phaseStarted)(void* context, int16_t phase) = nullptr;
  void (*referenceRewritten)(void* context, const ReferenceRewrite& rewrite) = nullptr;
  // `keyPath` is counted, from the root of the file of `fileIndex`.
  void (*recordChanged)(void* context, int32_t fileIndex, const uint8_t* keyPath,
                        RecordChange change) = nullptr;
};

// Null removes it. The observer is kept by pointer for as long as it is set.
void SetBuildObserver(const BuildObserver* observer);
[[nodiscard]] bool ObservingReferences();

// The builder's side.
void ObservePhase(int16_t phase);
// The solution file the following references and records belong to.
void ObserveFile(int32_t fileIndex);
// Gives the file index of ObserveFile to the rewrite.
void ObserveReferenceRewrite(ReferenceRewrite* rewrite);
void ObserveRecord(const uint8_t* keyPath, RecordChange change);
