// Generated solutions: more and larger files than the sample, made of the sample's records,
// for the build benchmark and the differential run.
//
//   copied  one database like the sample's Sales.qb5 (its references: Stock.qb5,
//           CUSTOMERS.QB5, the outside Ledger.qb5 and a damaged one) with `bulkRecords` bulk
//           records, copied to every name: Sales.qb5, Stock.qb5, Customers.qb5, Extra01.qb5 ...
//           Cheap to make at any size, since the engine writes only the first.
//   linked  `files` databases of their own that refer to one another: file k refers to the
//           next file by its exact name, to the file seven on in capitals, to the file
//           thirteen on without its extension (with a relative path only), and to a file
//           outside the set; every fifth file also holds a damaged reference (no name part,
//           the relative path names a solution file). The first file carries the sample's
//           scripts, so custom About and Help scripts can be found in it.
// Names come back in `names`, the primary file first. The engine must be started
// (InitCachePart1, InitVORM, InitCachePart2). Each gives an empty text on success, else what
// went wrong.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

std::string MakeCopiedSolution(const std::string& folder, int files, int32_t bulkRecords,
                               std::vector<std::string>* names);
std::string MakeLinkedSolution(const std::string& folder, int files, int32_t bulkRecords,
                               std::vector<std::string>* names);
