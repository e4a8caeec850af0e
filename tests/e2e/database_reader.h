// Reads a built database through the engine, read-only: values by key path, the file
// references with their values, and the structural check.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/key_path.h"
#include "engine/structure_check.h"
#include "engine/vorm.h"
#include "fslayer/char_tables.h"
#include "fslayer/memory_blocks.h"

struct ReferenceRecord {
  std::string key;                            // the reference's component R
  std::map<std::string, std::string> values;  // by component text, descriptor [1] included
};

class DatabaseReader {
 public:
  explicit DatabaseReader(const std::filesystem::path& path) {
    std::memset(&spec_, 0, sizeof spec_);
    const std::string name = path.filename().string();
    const std::string directory = path.parent_path().string() + kPathSeparator;
    spec_.name[0] = static_cast<uint8_t>(name.size());
    OSToEngineChars(name.data(), spec_.name + 1, static_cast<int32_t>(name.size()));
    std::snprintf(spec_.directory, sizeof spec_.directory, "%s", directory.c_str());
    LocalGetNewId(&id_);
    LocalGetNewId(&walker_);
    opened_ = id_ != 0 && walker_ != 0 && LocalOpen(id_, &spec_, &file_, kOpenReadOnly) == 0;
  }
  ~DatabaseReader() {
    if (walker_ != 0) {
      LocalFreeId(walker_);
    }
    if (id_ != 0) {
      LocalFreeId(id_);
    }
  }
  bool Opened() const { return opened_; }
  EngineId Id() const { return id_; }

  // A raw value, or none when there is no value (a directory counts as none).
  std::optional<std::string> Get(const std::vector<KeyPart>& parts) const {
    return GetPath(MakeKeyPath(parts));
  }
  std::optional<std::string> GetPath(const std::string& path) const {
    uint8_t value[1010];
    int32_t length = 0;
    if (!LocalGet(id_, KeyBytes(path), value, &length)) {
      return std::nullopt;
    }
    if (length == 0 && value[0] == 2) {
      return std::nullopt;
    }
    return std::string(reinterpret_cast<char*>(value), static_cast<size_t>(length));
  }
  bool Exists(const std::vector<KeyPart>& parts) const {
    uint8_t value[1010];
    int32_t length = 0;
    return LocalGet(id_, KeyBytes(MakeKeyPath(parts)), value, &length);
  }
  // The keys of a directory (each a component's bytes), in the engine's order.
  std::vector<std::string> Keys(const std::vector<KeyPart>& parts) const {
    std::vector<std::string> keys;
    if (!LocalGetPtr(id_, KeyBytes(MakeKeyPath(parts)), walker_)) {
      return keys;
    }
    uint8_t key[65];
    uint8_t value[1010];
    int32_t length = 0;
    while (LocalNext(walker_, key, value, &length)) {
      keys.emplace_back(reinterpret_cast<char*>(key + 2), key[1]);
    }
    return keys;
  }
  // A value of the reference, big or not.
  std::optional<std::string> BigValue(const std::vector<KeyPart>& parts) const {
    const std::string path = MakeKeyPath(parts);
    BigValueRequest request;
    request.kind = kBigGlobalBlock;
    request.trySingle = 1;
    request.id = id_;
    request.keyPath = KeyBytes(path);
    std::optional<std::string> result;
    if (LocalBigGet(&request)) {
      const auto* bytes = static_cast<const char*>(BigBufferLock(&request));
      result = std::string(bytes, static_cast<size_t>(request.length));
      MemUnlock(request.memory);
    }
    BigBufferFree(&request);
    return result;
  }
  std::vector<ReferenceRecord> References() const {
    std::vector<ReferenceRecord> references;
    for (const std::string& r : Keys({32, 5})) {
      ReferenceRecord record{r, {}};
      for (const std::string& t : Keys({32, 5, r})) {
        const auto value = BigValue({32, 5, r, t});
        if (value) {
          record.values[t] = *value;
        }
      }
      references.push_back(record);
    }
    return references;
  }
  int32_t StructureFindings(StructureCheckStats* stats) const {
    return CheckDatabaseStructure(id_, nullptr, nullptr, stats);
  }

 private:
  FileSpec spec_;
  OpenFileRecord file_;
  EngineId id_ = 0;
  mutable EngineId walker_ = 0;
  bool opened_ = false;
};

// The name part as text (its length byte dropped).
inline std::string NamePart(const ReferenceRecord& r) {
  const auto found = r.values.find("NAME");
  if (found == r.values.end() || found->second.empty()) {
    return "";
  }
  return found->second.substr(1, static_cast<uint8_t>(found->second[0]));
}

// The check sum the descriptor must carry: each value's length plus its bytes, over every
// value but the descriptor.
inline uint32_t ReferenceSum(const ReferenceRecord& r) {
  uint32_t sum = 0;
  for (const auto& [key, value] : r.values) {
    if (key == std::string(1, '\1')) {
      continue;
    }
    sum += static_cast<uint32_t>(value.size());
    for (char c : value) {
      sum += static_cast<uint8_t>(c);
    }
  }
  return sum;
}

inline uint32_t BigEndian32(const std::string& bytes, size_t at) {
  return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at])) << 24 |
         static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 2])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 3]));
}
