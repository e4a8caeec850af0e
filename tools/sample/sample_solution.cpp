#include "sample_solution.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "engine/vorm.h"
#include "fslayer/char_tables.h"
#include "fslayer/file_specs.h"

namespace {

using Bytes = std::vector<uint8_t>;

// ---- Key paths ------------------------------------------------------------------------

struct Path {
  // The first byte counts all bytes after it, and each component is a length byte followed by its
  // data. Path().Byte(32).Byte(5) gives 4, 1, 32, 1, 5. As the count is a single byte, a path can
  // hold at most 255 bytes, and Component relies on its callers to stay within that.
  uint8_t bytes[256] = {};
  Path& Byte(uint8_t value) { return Component(&value, 1); }
  // Reads exactly four characters, so a tag must not be shorter.
  Path& Tag(const char* tag) { return Component(reinterpret_cast<const uint8_t*>(tag), 4); }
  Path& Component(const uint8_t* data, int length) {
    uint8_t* end = bytes + 1 + bytes[0];
    end[0] = static_cast<uint8_t>(length);
    std::memcpy(end + 1, data, static_cast<size_t>(length));
    bytes[0] = static_cast<uint8_t>(bytes[0] + 1 + length);
    return *this;
  }
  // The number goes in high byte first, so comparing keys byte by byte gives numeric order.
  Path& Serial(uint32_t n) {
    const uint8_t b[4] = {static_cast<uint8_t>(n >> 24), static_cast<uint8_t>(n >> 16),
                          static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n)};
    return Component(b, 4);
  }
};

Bytes Text(const std::string& text) {
  return Bytes(text.begin(), text.end());
}
// The length is put in one byte, so the text may have at most 255 characters.
Bytes Counted(const std::string& text) {
  Bytes b;
  b.push_back(static_cast<uint8_t>(text.size()));
  b.insert(b.end(), text.begin(), text.end());
  return b;
}

// The length is passed separately because these values do not start with a count of their own.
// Where LocalPut is called with a null length in this file, the value either begins with its count
// byte or is absent.
void PutRaw(EngineId id, const Path& path, const Bytes& value) {
  const int32_t length = static_cast<int32_t>(value.size());
  LocalPut(id, path.bytes, value.data(), &length);
}

// Stores a value through the engine's big-value route. The bytes are copied into a block from the
// engine's allocator, which must stay allocated until LocalBigPut has run; the request's buffer is
// freed after that.
void PutBig(EngineId id, const Path& path, const Bytes& value) {
  BigValueRequest request;
  request.kind = kBigGlobalBlock;
  request.forceChunks = 1;
  request.exactSize = 1;
  request.memory = MemAlloc(static_cast<uint32_t>(value.size()));
  auto* block = static_cast<uint8_t*>(MemLock(request.memory));
  // An empty vector may have a null data pointer, which memcpy must not be given even for zero
  // bytes.
  if (!value.empty()) {
    std::memcpy(block, value.data(), value.size());
  }
  MemUnlock(request.memory);
  request.id = id;
  request.keyPath = path.bytes;
  request.length = static_cast<int32_t>(value.size());
  LocalBigPut(&request);
  BigBufferFree(&request);
}

// The length plus all byte values, wrapping at 32 bits. "file" gives 4 + 102 + 105 + 108 + 101 =
// 420.
uint32_t Sum(const Bytes& value) {
  uint32_t sum = static_cast<uint32_t>(value.size());
  for (uint8_t b : value) {
    sum += b;
  }
  return sum;
}

void PutBE32(Bytes& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v >> 24));
  out.push_back(static_cast<uint8_t>(v >> 16));
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}

// ---- One reference ----------------------------------------------------------------------

// The values of a reference by their descriptor key, so that the descriptor can list them in
// the order the engine walks them.
using ReferenceValues = std::map<std::string, Bytes>;

// Skips the path's total count and returns the first component, which is the form used as key in
// ReferenceValues.
std::string ComponentText(const uint8_t* keyPath) {
  return std::string(reinterpret_cast<const char*>(keyPath + 2), keyPath[1]);
}

// Stores one reference under [32, 5, serial] in three steps: the values, then a descriptor listing
// them, then an index record. The values must come first, since the descriptor is built by walking
// what is already stored. The map keeps a copy of each value for the sizes and the sum.
void WriteReference(EngineId db, EngineId walker, uint32_t serial, const SampleReference& r) {
  const Path base = Path().Byte(32).Byte(5).Serial(serial);
  ReferenceValues values;
  auto big = [&](const char* tag, const Bytes& value) {
    PutBig(db, Path(base).Tag(tag), value);
    values[tag] = value;
  };
  const Bytes kind = Text("file");
  PutRaw(db, Path(base).Byte(2), kind);
  // The kind sits under the one-byte component 2, so its map key is that single byte and not a
  // four-letter tag.
  values[std::string(1, '\x02')] = kind;
  if (!r.name.empty()) {
    // The name is stored with a length byte in front, which therefore counts in its size and sum;
    // the two paths are stored as plain text.
    big("NAME", Counted(r.name));
  }
  if (!r.relativePath.empty()) {
    big("RPTH", Text(r.relativePath));
  }
  if (!r.fullPath.empty()) {
    big("FPTH", Text(r.fullPath));
  }
  if (r.locationData) {
    Bytes alias(48);
    for (size_t i = 0; i < alias.size(); ++i) {
      // Filler that depends on the serial, so that references within a file do not all carry the
      // same location bytes.
      alias[i] = static_cast<uint8_t>(serial * 31 + i * 7);
    }
    big("alis", alias);
    big("Fali", Bytes(alias.begin(), alias.begin() + 20));
    big("SPAT", Text("Macintosh HD:Shared:"));
    big("SRPT", Text("::Shared:"));
  }

  // Descriptor: entries in the engine's key order, after [1].
  Bytes entries;
  uint32_t sum = 0;
  uint16_t n = 0;
  if (LocalGetPtr(db, base.bytes, walker)) {
    uint8_t key[65];
    static uint8_t value[1010];
    int32_t length = 0;
    while (LocalNext(walker, key, value, &length)) {
      // The walker returns keys relative to the reference's base, so the first component alone
      // identifies the value. A key that is not in the map is left out of the descriptor.
      const auto found = values.find(ComponentText(key));
      if (found == values.end()) {
        continue;
      }
      const uint8_t* component = key + 1;
      // Each entry is eight bytes, a four-byte key and a four-byte size. Tags fill the key
      // exactly; a one-byte key is widened, so 2 becomes 0, 0, 0, 2.
      if (component[0] == 4) {
        entries.insert(entries.end(), component + 1, component + 5);
      } else {
        PutBE32(entries, component[1]);
      }
      PutBE32(entries, static_cast<uint32_t>(found->second.size()));
      sum += Sum(found->second);
      ++n;
    }
  }
  Bytes descriptor;
  // The count byte covers what follows it: 1 marker byte, 4 for the sum, 10 filler bytes and 2 for
  // the number of entries make 17, plus 8 for each entry. A reference with all its parts has 8
  // entries and gives 81; a damaged one with only its kind and relative path gives 33.
  descriptor.push_back(static_cast<uint8_t>(17 + 8 * n));
  descriptor.push_back(0x01);
  PutBE32(descriptor, sum);
  for (int i = 0; i < 10; ++i) {
    descriptor.push_back(static_cast<uint8_t>(0xA0 + i));
  }
  descriptor.push_back(static_cast<uint8_t>(n >> 8));
  descriptor.push_back(static_cast<uint8_t>(n));
  descriptor.insert(descriptor.end(), entries.begin(), entries.end());
  LocalPut(db, Path(base).Byte(1).bytes, descriptor.data(), nullptr);
  // The index record has no value; its key says everything. It must use the same sum as the
  // descriptor, and the serial keeps two references with equal sums apart.
  LocalPut(db, Path().Byte(32).Byte(1).Serial(sum).Serial(serial).bytes, nullptr, nullptr);
}

// ---- The other records --------------------------------------------------------------------

void WriteScripts(EngineId db, const std::vector<std::string>& scripts) {
  for (size_t i = 0; i < scripts.size(); ++i) {
    // For the first script, the value under [17, 3, 1] is the bytes 2, 's', '1', and its name goes
    // under [17, 5, "s1", 1]. The two places must use the same id, as it is what links the
    // script's position to its name.
    const uint8_t id[3] = {2, 's', static_cast<uint8_t>('1' + i)};  // a one-component key path
    Bytes idValue(id, id + 3);
    PutRaw(db, Path().Byte(17).Byte(3).Byte(static_cast<uint8_t>(i + 1)), idValue);
    const Path name = Path().Byte(17).Byte(5).Component(id + 1, 2).Byte(1);
    // The temporary from Counted lives until the end of this statement, so the pointer is valid
    // throughout the call.
    LocalPut(db, name.bytes, Counted(scripts[i]).data(), nullptr);
  }
}

// Writes the account records and then one check value over all of them. The check is the XOR of
// every record's bytes, count byte included, taken as big-endian 32-bit words, so any change to a
// record's layout changes it too.
void WriteAccessRecords(EngineId db, int32_t count) {
  uint32_t check = 0x51424C4Bu;
  for (int32_t k = 0; k < count; ++k) {
    const std::string account = k == 0 ? "Admin" : "User" + std::to_string(k);
    Bytes record(36, 0);
    record[0] = static_cast<uint8_t>(10 * k + 1);
    record[2] = 0xFF;  // every privilege
    // The name starts at offset 36, directly after its length. For "Admin" the record is 36 + 5 =
    // 41 bytes, and 41 is the count stored in front of it.
    record[35] = static_cast<uint8_t>(account.size());
    record.insert(record.end(), account.begin(), account.end());
    Bytes counted;
    counted.push_back(static_cast<uint8_t>(record.size()));
    counted.insert(counted.end(), record.begin(), record.end());
    LocalPut(db, Path().Byte(23).Byte(5).Byte(5).Byte(static_cast<uint8_t>(k + 1)).Byte(1).bytes,
             counted.data(), nullptr);
    // Padding for the check only, added after the record has been stored. "Admin" has 42 bytes
    // with its count; four more make 46, so 11 words are read and the last is filled up with
    // zeros. Where the length already divides by four, the extra zero word leaves the XOR
    // unchanged.
    counted.resize(counted.size() + 4, 0);
    for (size_t w = 0; w < counted.size() / 4; ++w) {
      check ^= static_cast<uint32_t>(counted[4 * w]) << 24 |
               static_cast<uint32_t>(counted[4 * w + 1]) << 16 |
               static_cast<uint32_t>(counted[4 * w + 2]) << 8 | counted[4 * w + 3];
    }
  }
  // The leading 5 counts the zero byte and the four bytes of the check.
  Bytes value = {5, 0};
  PutBE32(value, check);
  LocalPut(db, Path().Byte(23).Byte(5).Byte(2).bytes, value.data(), nullptr);
}

void WriteDesignRecords(EngineId db) {
  const Bytes design = Text("layout design data");
  PutRaw(db, Path().Byte(3).Byte(0), design);
  for (uint8_t k = 1; k <= 3; ++k) {
    // Item 2 is of kind 3: it keeps its value under 5 when the design is locked.
    PutRaw(db, Path().Byte(3).Byte(5).Byte(k).Byte(2), Bytes{static_cast<uint8_t>(k == 2 ? 3 : 1)});
    PutRaw(db, Path().Byte(3).Byte(5).Byte(k).Byte(5), Text("field definition"));
    PutRaw(db, Path().Byte(3).Byte(5).Byte(k).Byte(25), Text("calculation source"));
  }
  PutRaw(db, Path().Byte(4).Byte(0), design);
  for (uint8_t k = 1; k <= 2; ++k) {
    PutRaw(db, Path().Byte(4).Byte(5).Byte(k).Byte(3).Byte(0), Text("layout part"));
    PutRaw(db, Path().Byte(4).Byte(5).Byte(k).Byte(10).Byte(0), Text("layout objects"));
  }
  for (const uint8_t first : {uint8_t{17}, uint8_t{33}, uint8_t{251}}) {
    PutRaw(db, Path().Byte(first).Byte(0), design);
  }
  PutRaw(db, Path().Byte(23).Byte(5).Byte(0), design);
  PutRaw(db, Path().Byte(23).Byte(14).Byte(0), design);
  PutRaw(db, Path().Byte(2).Byte(24), Bytes{0x00, 0x10, 0x02, 0x00});
}

void WriteBulk(EngineId db, int32_t count) {
  Bytes record(200);
  for (int32_t n = 0; n < count; ++n) {
    for (size_t i = 0; i < record.size(); ++i) {
      record[i] = static_cast<uint8_t>(n * 13 + i);
    }
    PutRaw(db, Path().Byte(64).Serial(static_cast<uint32_t>(n)), record);
  }
  // The middle half goes again: whole leaves fall empty and their blocks are freed, which
  // is what compaction gives back.
  for (int32_t n = count / 4; n < count - count / 4; ++n) {
    (void)LocalDelete(
        db, Path().Byte(64).Serial(static_cast<uint32_t>(n)).bytes);  // keys put just above
  }
}

// The header's old-layout database carries the version text that the product's files
// have; a new database says "Pro 3.0" there, and the tool accepts only "Pro 5.".
bool MarkAsVersion5(const std::string& path) {
  std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
  char header[1024];
  // The file must hold at least 1024 bytes; a shorter one makes the read fail and is reported as
  // having no version text.
  if (!file.read(header, sizeof header)) {
    return false;
  }
  const char* old = "Pro 3.0";
  for (size_t at = 0; at + 7 <= sizeof header; ++at) {
    if (std::memcmp(header + at, old, 7) == 0) {
      // Offset 4 of the match is the digit 3, so a single byte changes and the file keeps its
      // length. The seek is also needed because a file stream must be repositioned between reading
      // and writing.
      file.seekp(static_cast<std::streamoff>(at + 4));
      file.put('5');
      return static_cast<bool>(file);
    }
  }
  return false;
}

// Splits the path at its last separator, which stays with the directory. The name gets a length
// byte and the engine's character set; the directory ends in a zero left by the memset, which is
// why it must be shorter than its array.
bool SpecFromPath(const std::string& path, FileSpec* spec) {
  std::memset(spec, 0, sizeof *spec);
  const size_t cut = path.find_last_of(kPathSeparator);
  const std::string directory = cut == std::string::npos ? "" : path.substr(0, cut + 1);
  const std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
  if (name.size() > 255 || directory.size() >= sizeof spec->directory) {
    return false;
  }
  spec->name[0] = static_cast<uint8_t>(name.size());
  OSToEngineChars(name.data(), spec->name + 1, static_cast<int32_t>(name.size()));
  std::memcpy(spec->directory, directory.data(), directory.size());
  return true;
}

}  // namespace

// Sales comes first in the list, and callers rely on that when they take element 0 for its scripts
// or as the database to copy.
std::vector<SampleFile> SampleSolutionFiles(int32_t bulkRecords) {
  SampleFile sales;
  sales.name = "Sales.qb5";
  sales.scripts = {"About Sales", "Sales Help", "Print Monthly Report"};
  sales.references = {
      {"Stock.qb5", "Disk:Data:Stock.qb5", "Macintosh HD:Data:Stock.qb5", true},
      {"CUSTOMERS.QB5", "Disk:Data:CUSTOMERS.QB5", "Macintosh HD:Data:CUSTOMERS.QB5", true},
      {"Ledger.qb5", "Disk:Accounts:Ledger.qb5", "Macintosh HD:Accounts:Ledger.qb5", true},
      {"", "Disk:Data:Stock.qb5", "", false},
  };
  sales.bulkRecords = bulkRecords;
  SampleFile stock;
  stock.name = "Stock.qb5";
  stock.references = {
      {"Sales.qb5", "Disk:Data:Sales.qb5", "Macintosh HD:Data:Sales.qb5", true},
      {"Customers", "Customers", "", false},
  };
  stock.bulkRecords = bulkRecords;
  SampleFile customers;
  customers.name = "Customers.qb5";
  customers.references = {
      {"Sales.qb5", "Disk:Data:Sales.qb5", "Macintosh HD:Data:Sales.qb5", true},
  };
  customers.bulkRecords = bulkRecords;
  customers.accessRecords = 1;
  return {sales, stock, customers};
}

std::string MakeSampleDatabase(const std::string& path, const SampleFile& sample) {
  FileSpec spec;
  if (!SpecFromPath(path, &spec)) {
    return "path too long: " + path;
  }
  // Removes an earlier file of this name, so the engine creates the database afresh.
  std::filesystem::remove(path);
  EngineId db = 0;
  EngineId walker = 0;
  LocalGetNewId(&db);
  LocalGetNewId(&walker);
  OpenFileRecord file;
  std::string error;
  if (db == 0 || walker == 0) {
    error = "no engine id free";
  } else if (LocalCreate(db, &spec, &file) != 0) {
    error = "cannot create " + path;
  } else {
    WriteScripts(db, sample.scripts);
    WriteAccessRecords(db, sample.accessRecords);
    WriteDesignRecords(db);
    uint32_t serial = 1;
    // Serials start at 1 and follow the order of the list. The one walker id is reused for each
    // reference and is positioned again every time.
    for (const SampleReference& reference : sample.references) {
      WriteReference(db, walker, serial++, reference);
    }
    WriteBulk(db, sample.bulkRecords);
    // The engine is asked while the database is still open under this id.
    if (LocalIsDamaged(db)) {
      error = "the engine marked " + path + " damaged while it was made";
    }
    LocalClose(db);
    // The patch goes straight to the file, so it must wait until the engine has closed it. A
    // damaged database is not patched, which keeps the first error as the one returned.
    if (error.empty() && !MarkAsVersion5(path)) {
      error = "no version text in the header of " + path;
    }
  }
  // Both ids are given back on success and failure alike, and zero means that none was obtained.
  // An early return above would skip this.
  if (walker != 0) {
    LocalFreeId(walker);
  }
  if (db != 0) {
    LocalFreeId(db);
  }
  return error;
}

// Stops at the first file that fails and leaves those already made in the folder.
std::string MakeSampleSolution(const std::string& folder, int32_t bulkRecords) {
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  for (const SampleFile& file : SampleSolutionFiles(bulkRecords)) {
    const std::string error =
        MakeSampleDatabase((std::filesystem::path(folder) / file.name).string(), file);
    if (!error.empty()) {
      return error;
    }
  }
  return "";
}
