// Hand-made database files for tests, benchmarks and fuzz seeds: entries encoded byte by
// byte, nodes placed in blocks, and the 2048-byte header written from its layout table
// independently of the engine's own code, so that tests compare the engine against it.
//
// Usage:
//   DatabaseImage db;                       // header only
//   db.SetBlock(1, RootNode({Separator({}, 2)}));
//   db.SetBlock(2, LeafNode({VersionEntry(), DataEntry(Key("a"), Bytes{1}), Closer()}));
//   db.WriteFile(path);
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace fixture {

using Bytes = std::vector<uint8_t>;

inline Bytes Key(const std::string& text) {
  return Bytes(text.begin(), text.end());
}

inline Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) {
    out.insert(out.end(), p.begin(), p.end());
  }
  return out;
}

// A data entry in its shortest form: 40-7F for a one-byte key up to 3F, 80-BF for an empty
// value, a long mark FF for values above 255 bytes.
inline Bytes DataEntry(const Bytes& key, const Bytes& value) {
  Bytes out;
  if (value.empty()) {
    out.push_back(static_cast<uint8_t>(0x80 + key.size()));
    out.insert(out.end(), key.begin(), key.end());
    return out;
  }
  const bool isLong = value.size() > 255;
  if (isLong) {
    out.push_back(0xFF);
  }
  if (key.size() == 1 && key[0] <= 0x3F) {
    out.push_back(static_cast<uint8_t>(0x40 + key[0]));
  } else {
    out.push_back(static_cast<uint8_t>(key.size()));
    out.insert(out.end(), key.begin(), key.end());
  }
  if (isLong) {
    out.push_back(static_cast<uint8_t>(value.size() >> 8));
  }
  out.push_back(static_cast<uint8_t>(value.size()));
  out.insert(out.end(), value.begin(), value.end());
  return out;
}

inline Bytes Opener(const Bytes& key) {
  Bytes out{static_cast<uint8_t>(0xC0 + key.size())};
  out.insert(out.end(), key.begin(), key.end());
  return out;
}
inline Bytes Closer() {
  return Bytes{0xC0};
}

// A separator of an index node: key, length 4, child block big-endian.
inline Bytes Separator(const Bytes& key, uint32_t child) {
  Bytes out;
  if (key.size() == 1 && key[0] <= 0x3F) {
    out.push_back(static_cast<uint8_t>(0x40 + key[0]));
  } else {
    out.push_back(static_cast<uint8_t>(key.size()));
    out.insert(out.end(), key.begin(), key.end());
  }
  out.push_back(4);
  for (int shift = 24; shift >= 0; shift -= 8) {
    out.push_back(static_cast<uint8_t>(child >> shift));
  }
  return out;
}

// The first entry of block 2: empty key, a zero and the 13-character magic.
inline Bytes VersionEntry(char digit = '3') {
  Bytes value{0x00};
  const std::string magic = std::string("VORM") + digit + "016AUG95";
  value.insert(value.end(), magic.begin(), magic.end());
  return DataEntry({}, value);
}

struct NodeImage {
  int16_t level = 0;
  int32_t prev = 0;
  int32_t next = 0;
  int16_t first = 1;
  Bytes data;
  int16_t usedOverride = -1;  // for damaged nodes: a used field that differs from the data
};

inline NodeImage LeafNode(std::initializer_list<Bytes> entries, int32_t prev = 0,
                          int32_t next = 0) {
  NodeImage n;
  n.prev = prev;
  n.next = next;
  n.data = Cat(entries);
  return n;
}
inline NodeImage IndexNode(int16_t level, std::initializer_list<Bytes> entries, int32_t prev = 0,
                           int32_t next = 0) {
  NodeImage n = LeafNode(entries, prev, next);
  n.level = level;
  return n;
}

inline void PutBE(uint8_t* p, uint32_t v, int width) {
  for (int i = 0; i < width; ++i) {
    p[i] = static_cast<uint8_t>(v >> (8 * (width - 1 - i)));
  }
}

// One 1024-byte block as it lies on disk.
inline Bytes EncodeBlock(const NodeImage& n) {
  Bytes block(1024, 0);
  PutBE(&block[0], static_cast<uint16_t>(n.level), 2);
  PutBE(&block[2], static_cast<uint32_t>(n.prev), 4);
  PutBE(&block[6], static_cast<uint32_t>(n.next), 4);
  PutBE(&block[10], static_cast<uint16_t>(n.first), 2);
  const size_t count = n.data.size() < 1010 ? n.data.size() : 1010;
  const int16_t used = n.usedOverride >= 0 ? n.usedOverride : static_cast<int16_t>(count);
  PutBE(&block[12], static_cast<uint16_t>(used), 2);
  std::memcpy(&block[14], n.data.data(), count);
  return block;
}

// The header of a current-layout file, from its layout table. `notice` must be 37
// characters.
inline Bytes HeaderImage(const std::string& notice) {
  Bytes h(2048, 0);
  const uint8_t oldRoot[] = {0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x01,
                             0x00, 0x05, 0x00, 0x02, 0x00, 0x02, 0xC0};
  std::memcpy(&h[0], oldRoot, sizeof oldRoot);
  std::memcpy(&h[474], notice.data(), notice.size() < 37 ? notice.size() : 37);
  const uint8_t oldLeafHeader[] = {0, 0, 0, 0, 0, 0, 0, 1, 0, 0x1D};
  std::memcpy(&h[512], oldLeafHeader, sizeof oldLeafHeader);
  const Bytes leaf = Cat({Bytes{0x00, 0x0E, 0x00}, Key("VORM2016AUG95"),
                          Bytes{0xC1, 0x02, 0x48, 0x07}, Key("Pro 3.0"), Bytes{0xC0, 0xC0}});
  std::memcpy(&h[522], leaf.data(), leaf.size());
  return h;
}

inline const char* const kTestNotice = " A test file made by hand, not real. ";

class DatabaseImage {
 public:
  explicit DatabaseImage(const std::string& notice = kTestNotice) : bytes_(HeaderImage(notice)) {}

  void SetBlock(uint32_t n, const NodeImage& node) {
    const size_t at = (size_t{n} + 1) * 1024;
    if (bytes_.size() < at + 1024) {
      bytes_.resize(at + 1024, 0);
    }
    const Bytes block = EncodeBlock(node);
    std::memcpy(&bytes_[at], block.data(), block.size());
  }
  // Raw access for damage: byte `offset` of block n.
  uint8_t& BlockByte(uint32_t n, size_t offset) { return bytes_[(size_t{n} + 1) * 1024 + offset]; }
  Bytes& bytes() { return bytes_; }
  const Bytes& bytes() const { return bytes_; }

  bool WriteFile(const std::string& path) const { return WriteBytes(path, bytes_); }

  static bool WriteBytes(const std::string& path, const Bytes& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
      return false;
    }
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
  }

 private:
  Bytes bytes_;
};

// A fresh database as the engine creates it: root [] -> 2, leaf with the version entry.
inline DatabaseImage EmptyDatabase() {
  DatabaseImage db;
  db.SetBlock(1, IndexNode(1, {Separator({}, 2), Closer()}));
  db.SetBlock(2, LeafNode({VersionEntry(), Closer()}));
  return db;
}

// A file of `count` top-level data entries, key = 4-byte big-endian number i (from 1), value
// = `valueSize` bytes derived from i, packed into leaves of up to `fill` bytes and indexed
// by as many levels as needed. Block 1 is the root, block 2 the leftmost leaf.
inline uint32_t BulkKey(uint32_t i) {
  return i;
}
inline Bytes BulkKeyBytes(uint32_t i) {
  Bytes k(4);
  PutBE(k.data(), BulkKey(i), 4);
  return k;
}
inline Bytes BulkValue(uint32_t i, size_t size) {
  Bytes v(size);
  for (size_t j = 0; j < size; ++j) {
    v[j] = static_cast<uint8_t>(i * 31 + j);
  }
  return v;
}

inline DatabaseImage BulkDatabase(uint32_t count, size_t valueSize = 12, size_t fill = 1000) {
  struct Pending {
    Bytes firstKey;
    NodeImage node;
  };
  // Leaves: the version entry, then the entries; the last leaf ends with the closer.
  std::vector<Pending> level;
  Pending current;
  current.node.data = VersionEntry();
  current.firstKey = {};
  for (uint32_t i = 1; i <= count; ++i) {
    const Bytes e = DataEntry(BulkKeyBytes(i), BulkValue(i, valueSize));
    if (current.node.data.size() + e.size() > fill) {
      level.push_back(current);
      current = Pending{};
      current.firstKey = BulkKeyBytes(i);
    }
    current.node.data.insert(current.node.data.end(), e.begin(), e.end());
  }
  if (current.node.data.size() + 1 > fill) {
    level.push_back(current);
    current = Pending{};
    current.firstKey = {0xFF, 0xFF};  // a node holding only the closer
  }
  current.node.data.push_back(0xC0);
  level.push_back(current);

  DatabaseImage db;
  uint32_t nextBlock = 2;
  int16_t height = 0;
  for (;;) {
    // Number this level's nodes and chain them.
    std::vector<uint32_t> numbers;
    for (size_t k = 0; k < level.size(); ++k) {
      numbers.push_back(height == 0 && k == 0 ? 2 : ++nextBlock);
    }
    const bool top = level.size() == 1 && height > 0;
    if (top) {
      numbers[0] = 1;
      --nextBlock;
    }
    for (size_t k = 0; k < level.size(); ++k) {
      level[k].node.level = height;
      level[k].node.prev = k > 0 ? static_cast<int32_t>(numbers[k - 1]) : 0;
      level[k].node.next = k + 1 < level.size() ? static_cast<int32_t>(numbers[k + 1]) : 0;
    }
    if (top) {
      level[0].node.next = static_cast<int32_t>(nextBlock);  // root: highest block in use
      db.SetBlock(1, level[0].node);
      break;
    }
    for (size_t k = 0; k < level.size(); ++k) {
      db.SetBlock(numbers[k], level[k].node);
    }
    // The level above: one separator per node, the first with the empty key.
    std::vector<Pending> above;
    Pending up;
    for (size_t k = 0; k < level.size(); ++k) {
      const Bytes sep = Separator(k == 0 ? Bytes{} : level[k].firstKey, numbers[k]);
      if (!up.node.data.empty() && up.node.data.size() + sep.size() + 1 > fill) {
        above.push_back(up);
        up = Pending{};
        up.firstKey = level[k].firstKey;
      }
      up.node.data.insert(up.node.data.end(), sep.begin(), sep.end());
    }
    up.node.data.push_back(0xC0);
    above.push_back(up);
    level = above;
    ++height;
    if (level.size() == 1) {
      // Force the single node of the new level to become the root next round.
      continue;
    }
  }
  return db;
}

// A two-level tree whose directories span leaves:
//   leaf 2: version, [02]="xy", A{ 1=01, B{ b=300 bytes, c=03
//   leaf 3: prefix C1 41 C1 42 (A, B open), k=(empty), m=0D } z=09 } [48]=05, Q{ q1=01
//   leaf 4: prefix C1 51 (Q open), q2=02, q3=03 } [60]=06, r{ 01=01, 02=02, 03=03 } }
//   root:   []->2, A{ B{ k->3 } }, Q{ q2->4 }, closer
inline NodeImage TreeLeaf2() {
  return LeafNode(
      {VersionEntry(), DataEntry({0x02}, Key("xy")), Opener(Key("A")), DataEntry(Key("1"), {0x01}),
       Opener(Key("B")), DataEntry(Key("b"), Bytes(300, 0xB0)), DataEntry(Key("c"), {0x03})},
      0, 3);
}
inline NodeImage TreeLeaf3() {
  NodeImage n =
      LeafNode({Opener(Key("A")), Opener(Key("B")), DataEntry(Key("k"), {}),
                DataEntry(Key("m"), {0x0D}), Closer(), DataEntry(Key("z"), {0x09}), Closer(),
                DataEntry({0x48}, {0x05}), Opener(Key("Q")), DataEntry(Key("q1"), {0x01})},
               2, 4);
  n.first = 5;
  return n;
}
inline NodeImage TreeLeaf4() {
  NodeImage n =
      LeafNode({Opener(Key("Q")), DataEntry(Key("q2"), {0x02}), DataEntry(Key("q3"), {0x03}),
                Closer(), DataEntry({0x60}, {0x06}), Opener(Key("r")), DataEntry({0x01}, {0x01}),
                DataEntry({0x02}, {0x02}), DataEntry({0x03}, {0x03}), Closer(), Closer()},
               3, 0);
  n.first = 3;
  return n;
}
inline NodeImage TreeRoot() {
  NodeImage n = IndexNode(
      1, {Separator({}, 2), Opener(Key("A")), Opener(Key("B")), Separator(Key("k"), 3), Closer(),
          Closer(), Opener(Key("Q")), Separator(Key("q2"), 4), Closer(), Closer()});
  n.next = 4;  // the root's next: the highest block in use
  return n;
}
inline DatabaseImage TwoLevelTree() {
  DatabaseImage db;
  db.SetBlock(1, TreeRoot());
  db.SetBlock(2, TreeLeaf2());
  db.SetBlock(3, TreeLeaf3());
  db.SetBlock(4, TreeLeaf4());
  return db;
}

}  // namespace fixture
