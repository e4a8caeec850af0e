// Inserts, deletions and compaction of the engine against SQLite, at the same cache memory
// (the engine's 29 buffers of 1 KiB; SQLite with 1 KiB pages and a 29 KiB cache, no
// journal, no syncing, a WITHOUT ROWID table with a BLOB key, loaded in one transaction).
// Keys are 20 bytes, values 50 bytes; n is 100,000 or 1,000,000. Every file is made anew in
// the system's temporary folder under a name of this process's own (two runs at once must
// not share files) and removed afterwards; only the operation itself is timed.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/vorm.h"
#include "fslayer/file_ops.h"

namespace {

// Times the same insert, delete and compaction work on two stores, each wrapped in a class with
// matching Put and Delete calls so that the templates can drive either. A benchmark fetches a
// cached key set, builds a fresh database with the timer paused, times one operation, and destroys
// the database with the timer paused again. Vorm sets up and tears down the engine's cache around
// each database, so one such object lives at a time. The reporter collects the times as runs
// finish, and main prints the paired figures after the last one.
constexpr int kKeyBytes = 20;
constexpr int kValueBytes = 50;

struct Workload {
  // The delete order holds indices into this vector, so the two belong together and the keys must
  // not be reordered afterwards.
  std::vector<std::array<uint8_t, kKeyBytes>> keys;  // in insertion order
  std::vector<size_t> deleteOrder;                   // half of the keys, random order
};

// Distinct random keys; `sorted` gives them in ascending order.
const Workload& GetWorkload(size_t n, bool sorted) {
  // Callers get a reference into this vector, and adding another workload may move its elements.
  // Each benchmark therefore asks for one workload and finishes with it before the next is
  // requested.
  static std::vector<std::pair<std::pair<size_t, bool>, Workload>> cache;
  for (auto& entry : cache) {
    if (entry.first == std::make_pair(n, sorted)) {
      return entry.second;
    }
  }
  Workload w;
  // The fixed seed gives both stores identical keys. For the same n, the sorted and unsorted
  // workloads also hold the same keys, differing only in order.
  std::mt19937_64 random(42);
  w.keys.resize(n);
  for (size_t i = 0; i < n; ++i) {
    // A 20-byte key takes three draws: 8 bytes at offset 0, 8 at offset 8, and the remaining
    // min(8, 20 - 16) = 4 at offset 16.
    for (int b = 0; b < kKeyBytes; b += 8) {
      uint64_t r = random();
      std::memcpy(w.keys[i].data() + b, &r, std::min(8, kKeyBytes - b));
    }
  }
  if (sorted) {
    std::sort(w.keys.begin(), w.keys.end());
  }
  // Takes the even positions, so n = 5 gives 0, 2 and 4: an odd n rounds up. The shuffle then
  // separates the deletion order from the insertion order.
  for (size_t i = 0; i < n; i += 2) {
    w.deleteOrder.push_back(i);
  }
  std::shuffle(w.deleteOrder.begin(), w.deleteOrder.end(), random);
  cache.push_back({{n, sorted}, std::move(w)});
  return cache.back().second;
}

std::string TempFile(const char* name) {
  return (std::filesystem::temp_directory_path() /
          (std::string("zuz-write-bench-") + std::to_string(getpid()) + "-" + name))
      .string();
}

const uint8_t* Value() {
  // The buffer is static so that the pointer outlives the call, which the SQLite binding without a
  // copy relies on. Bytes wrap at 256: i = 8 gives 255 and i = 9 gives 286 - 256 = 30. Refilling
  // it costs both stores the same.
  static uint8_t value[kValueBytes];
  for (int i = 0; i < kValueBytes; ++i) {
    value[i] = static_cast<uint8_t>(i * 31 + 7);
  }
  return value;
}

// ---- the engine ----

class Vorm {
 public:
  explicit Vorm(const std::string& path) : path_(path) {
    OSInitSupport(nullptr, nullptr);
    // The three steps run in this order, and the first failure skips the rest.
    if (!InitCachePart1() || !InitVORM(8) || !InitCachePart2()) {
      std::fprintf(stderr, "engine_write_bench: no memory for the engine\n");
      std::exit(1);
    }
    std::filesystem::remove(path);
    std::memset(&spec_, 0, sizeof spec_);
    const std::filesystem::path p(path);
    const std::string name = p.filename().string();
    std::string dir = p.parent_path().string();
    // parent_path drops the final separator, so it is put back: "/tmp" becomes "/tmp/".
    dir.push_back(kPathSeparator);
    // The name is stored with its length in the first byte and its text from the second, so it
    // must not exceed 255 bytes.
    spec_.name[0] = static_cast<uint8_t>(name.size());
    std::memcpy(spec_.name + 1, name.data(), name.size());
    std::snprintf(spec_.directory, sizeof spec_.directory, "%s", dir.c_str());
    LocalGetNewId(&id_);
    if (LocalCreate(id_, &spec_, &record_) != kNoErr) {
      std::fprintf(stderr, "engine_write_bench: %s cannot be created\n", path.c_str());
      std::exit(1);
    }
  }
  ~Vorm() {
    // The id is released while the engine still exists; the file is deleted only after the engine
    // and its support layer have shut down.
    LocalFreeId(id_);
    DisposeVORM();
    DisposeCache();
    OSStopSupport();
    std::filesystem::remove(path_);
  }
  void Put(const uint8_t* key) {
    // The path's first byte counts what follows it, the second is the key's length: 21, 20, then
    // the 20 key bytes. Delete must build the same form to find the entry.
    uint8_t path[kKeyBytes + 2] = {kKeyBytes + 1, kKeyBytes};
    std::memcpy(path + 2, key, kKeyBytes);
    const int32_t length = kValueBytes;
    LocalPut(id_, path, Value(), &length);
  }
  void Delete(const uint8_t* key) {
    uint8_t path[kKeyBytes + 2] = {kKeyBytes + 1, kKeyBytes};
    std::memcpy(path + 2, key, kKeyBytes);
    (void)LocalDelete(id_, path);  // the timing, not the answer, is measured
  }
  void Flush() { LocalFlushFile(id_); }
  void Compact() {
    LocalSqueeze(id_);
    (void)LocalCompress(id_);  // the timing, not the answer, is measured
    LocalFlushFile(id_);
  }
  // Asks through the handle of the open file, so it works only while this object lives.
  uint32_t Bytes() {
    uint32_t size = 0;
    (void)OSGetEOF(record_.handle, &size);  // a length not read shows as 0 bytes
    return size;
  }

 private:
  std::string path_;
  FileSpec spec_;
  OpenFileRecord record_;
  EngineId id_ = 0;
};

// ---- SQLite ----

class Sqlite {
 public:
  explicit Sqlite(const std::string& path) : path_(path) {
    std::filesystem::remove(path);
    sqlite3_open(path.c_str(), &db_);
    // The page size must be set before the table is created, because it is fixed once the database
    // has content.
    Exec("PRAGMA page_size=1024");
    // A negative cache size counts KiB rather than pages.
    Exec("PRAGMA cache_size=-29");
    Exec("PRAGMA journal_mode=OFF");
    Exec("PRAGMA synchronous=OFF");
    Exec("CREATE TABLE t(k BLOB PRIMARY KEY, v BLOB) WITHOUT ROWID");
    // Preparing needs the table to exist. Doing it once here keeps SQL parsing out of the timed
    // loops.
    sqlite3_prepare_v2(db_, "INSERT INTO t VALUES(?1, ?2)", -1, &insert_, nullptr);
    sqlite3_prepare_v2(db_, "DELETE FROM t WHERE k = ?1", -1, &delete_, nullptr);
  }
  ~Sqlite() {
    // Statements go first, since sqlite3_close refuses to close a connection that still has
    // unfinalized ones.
    sqlite3_finalize(insert_);
    sqlite3_finalize(delete_);
    sqlite3_close(db_);
    std::filesystem::remove(path_);
  }
  void Exec(const char* sql) { sqlite3_exec(db_, sql, nullptr, nullptr, nullptr); }
  void Put(const uint8_t* key) {
    // SQLITE_STATIC makes SQLite use the caller's bytes without copying, so they must stay
    // unchanged until the step is done.
    sqlite3_bind_blob(insert_, 1, key, kKeyBytes, SQLITE_STATIC);
    sqlite3_bind_blob(insert_, 2, Value(), kValueBytes, SQLITE_STATIC);
    sqlite3_step(insert_);
    // Without the reset, the next bind on this statement would fail.
    sqlite3_reset(insert_);
  }
  void Delete(const uint8_t* key) {
    sqlite3_bind_blob(delete_, 1, key, kKeyBytes, SQLITE_STATIC);
    sqlite3_step(delete_);
    sqlite3_reset(delete_);
  }

 private:
  std::string path_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* insert_ = nullptr;
  sqlite3_stmt* delete_ = nullptr;
};

template <typename Db>
void Load(Db& db, const Workload& w) {
  // The untaken branch must be discarded at compile time, as Vorm has no Exec and Sqlite has no
  // Flush.
  if constexpr (std::is_same_v<Db, Sqlite>) {
    db.Exec("BEGIN");
  }
  for (const auto& k : w.keys) {
    db.Put(k.data());
  }
  if constexpr (std::is_same_v<Db, Sqlite>) {
    db.Exec("COMMIT");
  } else {
    // Flushing here, like the commit above, puts the cost of finishing the writes inside the timed
    // insert.
    db.Flush();
  }
}

// Expects a database loaded from the same workload, so that each key it deletes is present.
template <typename Db>
void DeleteHalf(Db& db, const Workload& w) {
  if constexpr (std::is_same_v<Db, Sqlite>) {
    db.Exec("BEGIN");
  }
  for (size_t i : w.deleteOrder) {
    db.Delete(w.keys[i].data());
  }
  if constexpr (std::is_same_v<Db, Sqlite>) {
    db.Exec("COMMIT");
  } else {
    db.Flush();
  }
}

template <typename Db>
void BM_Insert(benchmark::State& state, bool sorted, const char* file) {
  const Workload& w = GetWorkload(static_cast<size_t>(state.range(0)), sorted);
  for (auto _ : state) {
    state.PauseTiming();
    {
      // The inner block ends after the timer is paused, which keeps the destructor's closing and
      // file removal out of the result.
      Db db(TempFile(file));
      state.ResumeTiming();
      Load(db, w);
      state.PauseTiming();
    }
    // The timer must be running when the loop ends, because the library stops it itself after the
    // last iteration.
    state.ResumeTiming();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

template <typename Db>
void BM_DeleteHalf(benchmark::State& state, const char* file) {
  const Workload& w = GetWorkload(static_cast<size_t>(state.range(0)), false);
  for (auto _ : state) {
    state.PauseTiming();
    {
      Db db(TempFile(file));
      Load(db, w);
      state.ResumeTiming();
      DeleteHalf(db, w);
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
  // Half of the keys are deleted, so n = 100000 counts as 50000 items.
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * state.range(0) / 2);
}

void BM_VormCompact(benchmark::State& state) {
  const Workload& w = GetWorkload(static_cast<size_t>(state.range(0)), false);
  for (auto _ : state) {
    state.PauseTiming();
    {
      Vorm db(TempFile("bench-vorm.qb5"));
      Load(db, w);
      DeleteHalf(db, w);
      // DeleteHalf has already flushed, so this length is taken after the deletions were written
      // out.
      const uint32_t before = db.Bytes();
      state.ResumeTiming();
      db.Compact();
      state.PauseTiming();
      state.counters["bytes_before"] = before;
      state.counters["bytes_after"] = db.Bytes();
    }
    state.ResumeTiming();
  }
}

void BM_SqliteVacuum(benchmark::State& state) {
  const Workload& w = GetWorkload(static_cast<size_t>(state.range(0)), false);
  for (auto _ : state) {
    state.PauseTiming();
    {
      const std::string path = TempFile("bench-sqlite.db");
      Sqlite db(path);
      Load(db, w);
      DeleteHalf(db, w);
      const auto before = std::filesystem::file_size(path);
      state.ResumeTiming();
      // VACUUM cannot run inside a transaction; DeleteHalf has committed its own by now.
      db.Exec("VACUUM");
      state.PauseTiming();
      state.counters["bytes_before"] = static_cast<double>(before);
      state.counters["bytes_after"] = static_cast<double>(std::filesystem::file_size(path));
    }
    state.ResumeTiming();
  }
}

void BM_VormRandomInsert(benchmark::State& s) {
  BM_Insert<Vorm>(s, false, "bench-vorm.qb5");
}
void BM_SqliteRandomInsert(benchmark::State& s) {
  BM_Insert<Sqlite>(s, false, "bench-sqlite.db");
}
void BM_VormOrderedInsert(benchmark::State& s) {
  BM_Insert<Vorm>(s, true, "bench-vorm.qb5");
}
void BM_SqliteOrderedInsert(benchmark::State& s) {
  BM_Insert<Sqlite>(s, true, "bench-sqlite.db");
}
void BM_VormDeleteHalf(benchmark::State& s) {
  BM_DeleteHalf<Vorm>(s, "bench-vorm.qb5");
}
void BM_SqliteDeleteHalf(benchmark::State& s) {
  BM_DeleteHalf<Sqlite>(s, "bench-sqlite.db");
}

// Keeps each run's time and prints, per workload and size, the line scripts read:
//   figure NAME ENGINE_SECONDS SQLITE_SECONDS
class FigureReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      // The key is built from name and argument alone, such as "BM_VormCompact/100000", because
      // the full benchmark name also carries the iteration setting. Dividing by the unit's
      // multiplier turns 2500 ms into 2.5 s.
      seconds_[r.run_name.function_name + "/" + r.run_name.args] =
          r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void PrintFigures(const std::vector<int64_t>& sizes) const {
    static const char* const kWorkloads[][3] = {
        {"random-insert", "BM_VormRandomInsert", "BM_SqliteRandomInsert"},
        {"ordered-insert", "BM_VormOrderedInsert", "BM_SqliteOrderedInsert"},
        {"delete-half", "BM_VormDeleteHalf", "BM_SqliteDeleteHalf"},
        {"compact", "BM_VormCompact", "BM_SqliteVacuum"},
    };
    for (const auto& workload : kWorkloads) {
      for (int64_t n : sizes) {
        const std::string args = std::to_string(n);
        const auto ours = seconds_.find(std::string(workload[1]) + "/" + args);
        const auto peer = seconds_.find(std::string(workload[2]) + "/" + args);
        // A pair is left out when a command-line filter skipped either side.
        if (ours != seconds_.end() && peer != seconds_.end()) {
          std::printf("figure %s-%s %.6f %.6f\n", workload[0], SizeName(n).c_str(), ours->second,
                      peer->second);
        }
      }
    }
  }

 private:
  // 100000 is "100k", 1000000 "1m".
  static std::string SizeName(int64_t n) {
    // Millions are tested first, or 1000000 would come out as "1000k". A size such as 1500000
    // becomes "1500k".
    if (n % 1000000 == 0) {
      return std::to_string(n / 1000000) + "m";
    }
    if (n % 1000 == 0) {
      return std::to_string(n / 1000) + "k";
    }
    return std::to_string(n);
  }
  std::map<std::string, double> seconds_;
};

}  // namespace

// Usage: engine_write_bench [benchmark flags] [n ...]: the sizes come from the arguments,
// 100000 and 1000000 when none are given (3000000 is worth asking for).
int main(int argc, char** argv) {
  // Removes the library's own flags from argv, so what remains is read as sizes.
  benchmark::Initialize(&argc, argv);
  std::vector<int64_t> sizes;
  for (int i = 1; i < argc; ++i) {
    const long long n = std::strtoll(argv[i], nullptr, 10);
    // Text without leading digits parses as 0 and ends here too, including a mistyped flag.
    if (n <= 0) {
      std::fprintf(stderr, "usage: engine_write_bench [benchmark flags] [n ...]\n");
      return 2;
    }
    sizes.push_back(n);
  }
  if (sizes.empty()) {
    sizes = {100000, 1000000};
  }
  // These names must match those in PrintFigures, or the figure line is silently missing.
  const std::pair<const char*, void (*)(benchmark::State&)> benchmarks[] = {
      {"BM_VormRandomInsert", BM_VormRandomInsert},
      {"BM_SqliteRandomInsert", BM_SqliteRandomInsert},
      {"BM_VormOrderedInsert", BM_VormOrderedInsert},
      {"BM_SqliteOrderedInsert", BM_SqliteOrderedInsert},
      {"BM_VormDeleteHalf", BM_VormDeleteHalf},
      {"BM_SqliteDeleteHalf", BM_SqliteDeleteHalf},
      {"BM_VormCompact", BM_VormCompact},
      {"BM_SqliteVacuum", BM_SqliteVacuum},
  };
  for (const auto& [name, function] : benchmarks) {
    benchmark::internal::Benchmark* b = benchmark::RegisterBenchmark(name, function);
    for (int64_t n : sizes) {
      b->Arg(n);
    }
    // One iteration per size stops the library from repeating the long untimed setup to reach its
    // minimum time.
    b->Iterations(1)->Unit(benchmark::kMillisecond);
  }
  FigureReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintFigures(sizes);
  benchmark::Shutdown();
  return 0;
}
