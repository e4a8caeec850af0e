// One reference's rewrite: what one pass does to one reference R of [32, 5]. Its name part is
// read (rebuilt from a path when it is missing), and when it matches the pass, the name part
// and the last component of the relative path take the new name, the location values are
// deleted and the reference index is brought in step. It is apart from the passes' schedule
// (file_references.h), which decides which pass visits which reference.
#pragma once

#include <cstdint>

#include "builder/update/big_value_io.h"
#include "builder/update/key_paths.h"
#include "builder/update/rewrite_passes.h"
#include "engine/vorm.h"

// One visit of `pass` to reference R (`reference`) of the open file `db`, through the
// pointer `ref` and the request `request`. True when the reference holds a name part
// afterwards, which `nameAfter` then receives; false when the visit found none it could use
// (and logged that). `fileName` names the file in log lines.
bool RewriteReference(EngineId db, EngineId ref, BigValueRequest* request, const uint8_t* fileName,
                      const DirectoryKey& reference, const RewritePass& pass, uint8_t* nameAfter);
// Replaces the last ":"-component of the path under `tag` (relative to request->id) by
// `newName`; a path without ":" is replaced whole. Nothing happens when there is no value.
void ReplacePathName(BigValueRequest* request, const uint8_t* tag, const uint8_t* newName);
