// Point lookups and a full scan over n entries (4-byte keys, 12-byte values), through the
// engine and through SQLite set up to match it: 1024-byte pages, a 29 KiB cache, no
// journal, no syncing, a table without rowid keyed by the blob. Both files lie in the
// system's temporary folder. At the end the ratios SQLite time / engine time are printed:
// above 1 means the engine is faster.
//
// Usage: engine_bench [benchmark flags] [n ...]   (default: 100000 1000000)
// Besides the benchmark's own report, one line per workload and size for scripts:
//   figure NAME ENGINE_SECONDS SQLITE_SECONDS
// with the time of the whole workload (n lookups, one scan of n entries).
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/vorm.h"
#include "fslayer/counted_string.h"
#include "node_fixture.h"

namespace {

constexpr size_t kValueSize = 12;

std::string TempPath(const char* name) {
  return (std::filesystem::temp_directory_path() /
          (std::string("zuz-bench-") + std::to_string(getpid()) + "-" + name))
      .string();
}

// Lookup order: a fixed pseudo-random permutation, the same for both.
std::vector<uint32_t> LookupOrder(uint32_t entries) {
  std::vector<uint32_t> order(entries);
  uint32_t x = 12345;
  for (uint32_t i = 0; i < entries; ++i) {
    order[i] = i + 1;
  }
  for (uint32_t i = entries - 1; i > 0; --i) {
    x = x * 1103515245u + 12345u;
    std::swap(order[i], order[(x >> 8) % (i + 1)]);
  }
  return order;
}

struct EngineSide {
  FileSpec spec{};
  OpenFileRecord record;
  EngineId owner = 0;
  EngineId start = 0;  // a copy of the owner as opened: the walk starts from it
  EngineId walker = 0;
  std::string path;

  bool Open(uint32_t entries) {
    path = TempPath("engine.qb5");
    if (!fixture::BulkDatabase(entries, kValueSize).WriteFile(path)) {
      return false;
    }
    OSInitSupport(nullptr, nullptr);
    if (!InitCachePart1() || !InitVORM(200) || !InitCachePart2()) {
      return false;
    }
    if (!OSFindFileSpec(path.c_str(), &spec)) {
      return false;
    }
    LocalGetNewId(&owner);
    if (LocalOpen(owner, &spec, &record, kOpenReadOnly) != kNoErr) {
      return false;
    }
    LocalGetNewId(&start);
    LocalGetNewId(&walker);
    LocalCopyPtr(owner, start);
    return true;
  }
  void Close() {
    DisposeVORM();
    DisposeCache();
    std::remove(path.c_str());
  }
};

struct SqliteSide {
  sqlite3* db = nullptr;
  sqlite3_stmt* get = nullptr;
  sqlite3_stmt* scan = nullptr;
  std::string path;

  bool Open(uint32_t entries) {
    path = TempPath("sqlite.db");
    std::remove(path.c_str());
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) {
      return false;
    }
    sqlite3_exec(db,
                 "PRAGMA page_size=1024; PRAGMA cache_size=-29; PRAGMA journal_mode=OFF;"
                 "PRAGMA synchronous=OFF;"
                 "CREATE TABLE t (k BLOB PRIMARY KEY, v BLOB) WITHOUT ROWID;",
                 nullptr, nullptr, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* put = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO t VALUES (?, ?)", -1, &put, nullptr);
    for (uint32_t i = 1; i <= entries; ++i) {
      const fixture::Bytes k = fixture::BulkKeyBytes(i);
      const fixture::Bytes v = fixture::BulkValue(i, kValueSize);
      sqlite3_bind_blob(put, 1, k.data(), static_cast<int>(k.size()), SQLITE_TRANSIENT);
      sqlite3_bind_blob(put, 2, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
      sqlite3_step(put);
      sqlite3_reset(put);
    }
    sqlite3_finalize(put);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    return sqlite3_prepare_v2(db, "SELECT v FROM t WHERE k = ?", -1, &get, nullptr) == SQLITE_OK &&
           sqlite3_prepare_v2(db, "SELECT k, v FROM t ORDER BY k", -1, &scan, nullptr) == SQLITE_OK;
  }
  void Close() {
    sqlite3_finalize(get);
    sqlite3_finalize(scan);
    sqlite3_close(db);
    std::remove(path.c_str());
  }
};

EngineSide gEngine;
SqliteSide gSqlite;
uint32_t gEntries = 0;
std::vector<uint32_t> gOrder;

void BM_EngineLookup(benchmark::State& state) {
  uint8_t path[6] = {5, 4, 0, 0, 0, 0};
  uint8_t value[1024];
  int32_t length = 0;
  size_t i = 0;
  int64_t found = 0;
  for (auto _ : state) {
    fixture::PutBE(path + 2, gOrder[i], 4);
    found += LocalGet(gEngine.owner, path, value, &length) ? 1 : 0;
    i = i + 1 == gOrder.size() ? 0 : i + 1;
  }
  if (found != static_cast<int64_t>(state.iterations())) {
    state.SkipWithError("a key was not found");
  }
}

void BM_SqliteLookup(benchmark::State& state) {
  uint8_t key[4];
  size_t i = 0;
  int64_t found = 0;
  for (auto _ : state) {
    fixture::PutBE(key, gOrder[i], 4);
    sqlite3_bind_blob(gSqlite.get, 1, key, 4, SQLITE_STATIC);
    if (sqlite3_step(gSqlite.get) == SQLITE_ROW) {
      benchmark::DoNotOptimize(sqlite3_column_blob(gSqlite.get, 0));
      ++found;
    }
    sqlite3_reset(gSqlite.get);
    i = i + 1 == gOrder.size() ? 0 : i + 1;
  }
  if (found != static_cast<int64_t>(state.iterations())) {
    state.SkipWithError("a key was not found");
  }
}

void BM_EngineScan(benchmark::State& state) {
  uint8_t key[65];
  uint8_t value[1024];
  int32_t length = 0;
  for (auto _ : state) {
    LocalCopyPtr(gEngine.start, gEngine.walker);
    int64_t n = 0;
    while (LocalNext(gEngine.walker, key, value, &length)) {
      ++n;
    }
    if (n != gEntries + 1) {  // the entries and the version entry
      state.SkipWithError("the walk missed entries");
    }
  }
  state.SetItemsProcessed(state.iterations() * gEntries);
}

void BM_SqliteScan(benchmark::State& state) {
  for (auto _ : state) {
    int64_t n = 0;
    while (sqlite3_step(gSqlite.scan) == SQLITE_ROW) {
      benchmark::DoNotOptimize(sqlite3_column_blob(gSqlite.scan, 1));
      ++n;
    }
    sqlite3_reset(gSqlite.scan);
    if (n != gEntries) {
      state.SkipWithError("the scan missed rows");
    }
  }
  state.SetItemsProcessed(state.iterations() * gEntries);
}

// A benchmark's name for one size: "BM_EngineLookup/100k".
std::string Named(const char* benchmark, const std::string& size) {
  std::string name(benchmark);
  name.append("/");
  name.append(size);
  return name;
}

// Keeps each benchmark's time per iteration for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      times_[r.benchmark_name()] =
          r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
    }
    ConsoleReporter::ReportRuns(runs);
  }
  // `size` names the entry count in the figures' names ("100k", "1m").
  void PrintRatios(const std::string& size) const {
    Print("lookup", size, "BM_SqliteLookup", "BM_EngineLookup", gEntries);
    Print("scan", size, "BM_SqliteScan", "BM_EngineScan", 1);
  }

 private:
  // `perWorkload`: iterations in one workload (a lookup is one key of n, a scan all of them).
  void Print(const char* what, const std::string& size, const char* sqlite, const char* engine,
             uint32_t perWorkload) const {
    const auto s = times_.find(Named(sqlite, size));
    const auto e = times_.find(Named(engine, size));
    if (s != times_.end() && e != times_.end() && e->second > 0) {
      std::printf("%s-%s: SQLite time / engine time = %.2f\n", what, size.c_str(),
                  s->second / e->second);
      std::printf("figure %s-%s %.6f %.6f\n", what, size.c_str(), e->second * perWorkload,
                  s->second * perWorkload);
    }
  }
  std::map<std::string, double> times_;
};

// 100000 is "100k", 1000000 "1m".
std::string SizeName(uint32_t n) {
  if (n % 1000000 == 0) {
    return std::to_string(n / 1000000) + "m";
  }
  if (n % 1000 == 0) {
    return std::to_string(n / 1000) + "k";
  }
  return std::to_string(n);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  std::vector<uint32_t> sizes;
  for (int i = 1; i < argc; ++i) {
    const long n = std::strtol(argv[i], nullptr, 10);
    if (n <= 0) {
      std::fprintf(stderr, "usage: engine_bench [benchmark flags] [entries ...]\n");
      return 2;
    }
    sizes.push_back(static_cast<uint32_t>(n));
  }
  if (sizes.empty()) {
    sizes = {100000, 1000000};
  }
  for (uint32_t n : sizes) {
    gEntries = n;
    gOrder = LookupOrder(n);
    if (!gEngine.Open(n) || !gSqlite.Open(n)) {
      std::fprintf(stderr, "could not set up the databases\n");
      return 1;
    }
    const std::string size = SizeName(n);
    benchmark::RegisterBenchmark(Named("BM_EngineLookup", size).c_str(), BM_EngineLookup);
    benchmark::RegisterBenchmark(Named("BM_SqliteLookup", size).c_str(), BM_SqliteLookup);
    benchmark::RegisterBenchmark(Named("BM_EngineScan", size).c_str(), BM_EngineScan)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(Named("BM_SqliteScan", size).c_str(), BM_SqliteScan)
        ->Unit(benchmark::kMillisecond);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios(size);
    benchmark::ClearRegisteredBenchmarks();
    gEngine.Close();
    gSqlite.Close();
  }
  benchmark::Shutdown();
  return 0;
}
