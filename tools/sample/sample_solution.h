// The sample solution: a product-like set of database files made with the tool's own
// engine, for the demo, the end-to-end tests and the benchmarks. No file of the product is
// used; every byte comes from here.
//
//   Sales.qb5      the primary file: scripts under [17, 3] and [17, 5]; references to
//                  Stock.qb5, to CUSTOMERS.QB5 (another case), to Ledger.qb5 outside the
//                  set, and one damaged reference (no name part; its relative path ends in
//                  Stock.qb5)
//   Stock.qb5      references to Sales.qb5 and Customers
//   Customers.qb5  a reference to Sales.qb5
// Every file carries the version text "Pro 5.0", access records under [23, 5, 5] with their
// check, the records the design lock removes, file flags [2, 24], and bulk records of which the
// middle half is deleted again, so that compaction has work. Descriptors and the reference index
// agree with the values stored.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SampleReference {
  std::string name;          // the name part; empty: none stored (a damaged reference)
  std::string relativePath;  // "" for none
  std::string fullPath;      // "" for none
  bool locationData = true;  // "alis", "Fali", "SPAT", "SRPT"
};

struct SampleFile {
  std::string name;  // file name, e.g. "Sales.qb5"
  std::vector<SampleReference> references;
  std::vector<std::string> scripts;  // script names under [17, 3] / [17, 5]
  int32_t bulkRecords = 0;           // 200-byte records under [64, n]; the middle half deleted
  int32_t accessRecords = 3;
};

// The three files above; `bulkRecords` per file.
std::vector<SampleFile> SampleSolutionFiles(int32_t bulkRecords);
// Makes one database at `path`. The engine must be started (InitCachePart1, InitVORM,
// InitCachePart2). Empty on success, else what went wrong.
std::string MakeSampleDatabase(const std::string& path, const SampleFile& file);
// Makes the three files in `folder` (created when missing).
std::string MakeSampleSolution(const std::string& folder, int32_t bulkRecords);
