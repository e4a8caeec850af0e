// The report's witness of one reference's rewrite: what the build's observer is told of it
// (the dry run's plan and the report show it), read before and after the rewrite. It is apart
// from the rewrite because it changes nothing in the file: these are reads of values the
// rewrite itself reads or replaces, made only while someone observes.
#pragma once

#include <cstdint>
#include <vector>

#include "builder/driver/build_observer.h"
#include "builder/update/big_value_io.h"
#include "builder/update/key_paths.h"
#include "engine/vorm.h"
#include "fslayer/counted_string.h"

// A value of a reference as the observer is shown it: whether there is one, and its bytes.
struct WitnessedValue {
  bool present = false;
  std::vector<uint8_t> bytes;
};

// The value under `tag` (relative to `ref`) as it stands; not present when there is none.
WitnessedValue ReadWitnessedValue(BigValueRequest* request, EngineId ref, const uint8_t* tag);
// The value as the observer takes it: null bytes when there is none, a valid pointer for a
// value of no bytes. Valid while `value` is.
ObservedBytes ObservedBytesOf(const WitnessedValue& value);

// Tells the observer that the reference `reference` went from `oldName` to `newName`, with
// its relative path before and after and its full path as it stood. The build's witness and
// the dry run's plan tell it the same way.
void ObserveWitnessedRewrite(const DirectoryKey& reference, const uint8_t* oldName,
                             const uint8_t* newName, const WitnessedValue& oldRelative,
                             const WitnessedValue& newRelative, const WitnessedValue& oldFull);

struct RewriteWitness {
  bool observing = false;
  Str255 oldName = {};
  WitnessedValue oldRelative, oldFull, newRelative;

  // Before the rewrite of the reference `ref` stands on, whose name part is `name`: whether
  // anyone observes, and if so the name and the paths as they are.
  void Before(BigValueRequest* request, EngineId ref, const uint8_t* name);
  // After it, `ref` on the reference again: the new relative path is read and the observer
  // told of the rewrite to `newName`. Nothing when no one observed at Before.
  void After(BigValueRequest* request, EngineId ref, const DirectoryKey& reference,
             const uint8_t* newName);
};
