/*
 * Builds scripts of put, bigput, delete, mkdir, squeeze and compress commands as text, one command
 * to a line; nothing is executed here. MakeEngineScript picks a generator by kind, and each
 * generator seeds its own RandomSource, from which it draws keys, values and choices. Adding,
 * removing or moving a draw therefore shifts all later ones. Generators that reuse keys remember
 * them in local vectors, which do not track whether a later command has deleted them.
 */
#include "engine_scripts.h"

#include <algorithm>
#include <vector>

#include "random_source.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The leading x keeps an empty value visible as a word: no bytes give "x", while 0x0A 0xFF gives
// "x0aff".
void AppendHex(const Bytes& bytes, std::string* out) {
  static const char kDigits[] = "0123456789abcdef";
  out->push_back('x');
  for (uint8_t b : bytes) {
    out->push_back(kDigits[b >> 4]);
    out->push_back(kDigits[b & 15]);
  }
}

// A key path: a first component written as its decimal byte, then components as hex.
struct Key {
  uint8_t top = 64;
  std::vector<Bytes> components;
};

// For example, top 64 with the one component Serial(258) gives "64,x00000102".
std::string PathText(const Key& key) {
  std::string text = std::to_string(key.top);
  for (const Bytes& c : key.components) {
    text.push_back(',');
    AppendHex(c, &text);
  }
  return text;
}

// High byte first, so that comparing the bytes in order agrees with comparing the numbers.
Bytes Serial(uint32_t n) {
  return {static_cast<uint8_t>(n >> 24), static_cast<uint8_t>(n >> 16),
          static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n)};
}

Bytes RandomBytes(RandomSource* random, uint32_t length) {
  Bytes bytes(length);
  for (uint8_t& b : bytes) {
    b = static_cast<uint8_t>(random->Next());
  }
  return bytes;
}

void Put(const Key& key, const Bytes& value, std::string* out) {
  *out += "put " + PathText(key) + " ";
  AppendHex(value, out);
  out->push_back('\n');
}

void Line(const std::string& verb, const Key& key, std::string* out) {
  *out += verb + " " + PathText(key) + "\n";
}

void Sequential(bool ascending, uint64_t seed, int operations, std::string* out) {
  RandomSource random(seed);
  for (int i = 0; i < operations; ++i) {
    // With 100 operations, ascending runs from 0 to 99 and descending from 99 to 0. The draws do
    // not depend on the direction, so both emit the same sequence of values.
    const uint32_t n = static_cast<uint32_t>(ascending ? i : operations - 1 - i);
    const uint32_t length = i % 50 == 49 ? random.Between(600, 1000) : random.Between(16, 255);
    Put(Key{64, {Serial(n)}}, RandomBytes(&random, length), out);
  }
}

// Random keys of one to three components below one of three first bytes, so that keys
// share prefixes and some components name directories of others' paths. Components are
// random bytes, openers' and closers' values (0x00, 0xFF) included.
Key RandomKey(RandomSource* random) {
  Key key;
  key.top = static_cast<uint8_t>(64 + random->Below(3));
  const uint32_t count = 1 + random->Below(3);
  for (uint32_t i = 0; i < count; ++i) {
    // Components before the last have at most 3 bytes, which makes shared prefixes likelier; the
    // last has up to 24.
    key.components.push_back(RandomBytes(random, random->Between(1, i + 1 == count ? 24 : 3)));
  }
  return key;
}

Bytes RandomValue(RandomSource* random) {
  // One value in ten is 300 to 1000 bytes long; the rest are 0 to 199, so empty values occur.
  return RandomBytes(random,
                     random->Below(10) == 0 ? random->Between(300, 1000) : random->Below(200));
}

void Random(uint64_t seed, int operations, std::string* out) {
  RandomSource random(seed);
  std::vector<Key> written;
  for (int i = 0; i < operations; ++i) {
    const uint32_t roll = random.Below(100);
    // The first operation has no earlier key to reuse, so it is a put whatever the roll.
    if (roll < 80 || written.empty()) {
      written.push_back(RandomKey(&random));
      Put(written.back(), RandomValue(&random), out);
    } else if (roll < 95) {
      Put(written[random.Below(static_cast<uint32_t>(written.size()))], RandomValue(&random), out);
    } else {
      // The key stays in the list, so a later roll can put it again or delete it twice.
      Line("delete", written[random.Below(static_cast<uint32_t>(written.size()))], out);
    }
  }
}

template <typename T>
void Shuffle(std::vector<T>* items, RandomSource* random) {
  // Stopping at 1 leaves empty and single-item lists alone and keeps the bound given to Below
  // above zero.
  for (size_t i = items->size(); i > 1; --i) {
    std::swap((*items)[i - 1], (*items)[random->Below(static_cast<uint32_t>(i))]);
  }
}

void DeleteHalf(uint64_t seed, int operations, std::string* out) {
  RandomSource random(seed);
  std::vector<Key> written;
  for (int i = 0; i < operations / 2; ++i) {
    written.push_back(RandomKey(&random));
    Put(written.back(), RandomValue(&random), out);
  }
  // Shuffling before the cut makes both the choice of keys and their order random. With 15
  // operations, 7 keys are put and 3 deletes follow.
  Shuffle(&written, &random);
  written.resize(written.size() / 2);
  for (const Key& key : written) {
    Line("delete", key, out);
  }
}

// Directories [10, d] and [10, d, s]; entries and big values inside them.
void Tree(uint64_t seed, int operations, std::string* out) {
  static const uint32_t kBigSizes[] = {0, 1, 500, 1010, 1011, 3000, 20000, 65536, 70000};
  RandomSource random(seed);
  std::vector<Key> directories;
  std::vector<Key> bigValues;
  for (int i = 0; i < operations; ++i) {
    // These commands come on top of the operation of the same step: with 300 operations, before
    // steps 100 and 200.
    if (i == operations / 3) {
      *out += "squeeze\ncompress\n";
    } else if (i == 2 * operations / 3) {
      *out += "compress\n";
    }
    const uint32_t roll = random.Below(100);
    if (roll < 6 || directories.empty()) {
      Key dir{10, {Serial(random.Below(40))}};
      if (!directories.empty() && random.Below(2) == 0) {
        dir = directories[random.Below(static_cast<uint32_t>(directories.size()))];
        // A directory already two components deep is kept as it is, so it is made again rather
        // than nested further.
        if (dir.components.size() < 2) {
          dir.components.push_back(RandomBytes(&random, random.Between(1, 8)));
        }
      }
      // A second mkdir of a directory empties it.
      Line("mkdir", dir, out);
      directories.push_back(dir);
    } else if (roll < 88) {
      // A copy, so that adding the entry's name leaves the remembered directory unchanged.
      Key entry = directories[random.Below(static_cast<uint32_t>(directories.size()))];
      entry.components.push_back(RandomBytes(&random, random.Between(1, 12)));
      Put(entry, RandomValue(&random), out);
    } else if (roll < 93) {
      Key big = bigValues.empty() || random.Below(3) != 0
                    ? directories[random.Below(static_cast<uint32_t>(directories.size()))]
                    : bigValues[random.Below(static_cast<uint32_t>(bigValues.size()))];
      // A three-component path is written again as it stands, which replaces a big value with one
      // of another size. Shorter paths get a new 4-byte component, even when they came from
      // bigValues.
      if (big.components.size() < 3) {
        big.components.push_back(RandomBytes(&random, 4));
      }
      *out += "bigput " + PathText(big) + " ";
      AppendHex(RandomBytes(&random, kBigSizes[random.Below(std::size(kBigSizes))]), out);
      out->push_back('\n');
      bigValues.push_back(big);
    } else if (roll < 97) {
      const std::vector<Key>& from =
          bigValues.empty() || random.Below(2) == 0 ? directories : bigValues;
      Line("delete", from[random.Below(static_cast<uint32_t>(from.size()))], out);
    } else {
      Line("delete", directories[random.Below(static_cast<uint32_t>(directories.size()))], out);
    }
  }
}

}  // namespace

bool MakeEngineScript(const std::string& kind, uint64_t seed, int operations, std::string* out) {
  out->clear();
  *out += "# " + kind + " seed " + std::to_string(seed) + ", " + std::to_string(operations) +
          " operations\n";
  if (kind == "ordered" || kind == "descending") {
    Sequential(kind == "ordered", seed, operations, out);
  } else if (kind == "random") {
    Random(seed, operations, out);
  } else if (kind == "delete-half") {
    DeleteHalf(seed, operations, out);
  } else if (kind == "tree") {
    Tree(seed, operations, out);
  } else {
    // The heading line is already in out by now, so callers must go by the result, not by whether
    // the text is empty.
    return false;
  }
  return true;
}
