// The file-reference rewrite of the update phase. A database keeps its references to other
// files under [32, 5]: one directory R per reference with
//   [32, 5, R, 1]       the descriptor (reference_index.h)
//   [32, 5, R, "NAME"]  the name part: a counted string stored as a big value
//   [32, 5, R, "RPTH"]  the relative path, components separated by ":", the file name last
//   [32, 5, R, "FPTH"]  the full path, the same form
//   [32, 5, R, "alis"], "Fali", "SPAT", "SRPT": further location data
// A reference that names a solution file is given the file's name in the solution folder:
// its name part and the last component of its relative path are rewritten, and the location
// values that could lead the product back to the user's original file are deleted.
// References to files outside the solution are left exactly as they are.
//
// This file schedules the passes: which pass visits which reference, the references walked
// once. What a visit does to one reference is reference_rewrite.h; what the observer is told
// of it, rewrite_witness.h.
//
// `db` is the engine id of the open copy; `fileName` names the processed file in log lines.
// Names are counted strings in the engine character set.
#pragma once

#include <cstdint>

#include "builder/update/rewrite_passes.h"
#include "engine/vorm.h"

// First pass: every reference to a solution file, by its full name or by its bare name with
// ".qb5", comes to name the file without extension.
void NormalizeFileReferences(EngineId db, const uint8_t* fileName);
// Second pass: every reference to a solution file by its bare name comes to name its output
// name (a new extension, ".qb5" added, or a new name).
void RenameFileReferences(EngineId db, const uint8_t* fileName);
// The two as their passes, RewriteFileReferences for each solution file from the last to the
// first (rename: those whose output name is not their bare name). The update phase makes
// them once for all its files.
void MakeNormalizePasses(RewritePasses* passes);
void MakeRenamePasses(RewritePasses* passes);
// Does what RewriteFileReferences for each pass in turn would do: the same changes to the
// file in the same order and the same log lines, but the references are walked once; after
// the first pass, a reference is visited only by the passes that rewrite it (or, when it has
// no usable name part, by every pass, since each logs it).
void RunRewritePasses(EngineId db, const uint8_t* fileName, RewritePasses* passes);
// Rewrites every reference whose name part equals `oldName1` or `oldName2` (ignoring case)
// to `newName`. A missing name part is rebuilt from the relative (else the full) path first.
void RewriteFileReferences(EngineId db, const uint8_t* fileName, const uint8_t* oldName1,
                           const uint8_t* oldName2, const uint8_t* newName);
