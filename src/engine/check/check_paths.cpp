// The check's keys and paths: unpacking, comparing and showing them.
#include "engine/check/check_paths.h"

#include <cstdio>

namespace structure_check {

// Steps from length byte to length byte: 01 41 02 62 63 is read at 0 and 2 and ends at 5, giving
// the keys 41 and 6263. The lengths must be as PackKey wrote them.
Path Unpack(const PackedPath& packed) {
  Path path;
  for (size_t at = 0; at < packed.size(); at += 1 + static_cast<uint8_t>(packed[at])) {
    path.push_back(Key::Of(reinterpret_cast<const uint8_t*>(packed.data()) + at + 1,
                           static_cast<uint8_t>(packed[at])));
  }
  return path;
}

int ComparePath(const PackedPath& a, const Path& b) {
  size_t at = 0;
  size_t i = 0;
  for (; at < a.size() && i < b.size(); ++i) {
    const int32_t n = static_cast<uint8_t>(a[at]);
    const int c = CompareKeyBytes(b[i], reinterpret_cast<const uint8_t*>(a.data()) + at + 1, n);
    if (c != 0) {
      // The key of b was the left operand, so the sign is turned to give a's order against b.
      return -c;
    }
    at += 1 + static_cast<size_t>(n);
  }
  const bool aLeft = at < a.size();
  const bool bLeft = i < b.size();
  // The shared keys are equal here, so a path sorts before its extensions: [41] against [41,6263]
  // gives -1.
  return bLeft ? -1 : aLeft ? 1 : 0;
}

// The context must hold at least n keys; only the packed path's end is tested.
bool InsideContext(const PackedPath& path, const Path& context, size_t n) {
  size_t at = 0;
  for (size_t k = 0; k < n; ++k) {
    if (at >= path.size()) {
      return false;
    }
    const int32_t length = static_cast<uint8_t>(path[at]);
    if (CompareKeyBytes(context[k], reinterpret_cast<const uint8_t*>(path.data()) + at + 1,
                        length) != 0) {
      return false;
    }
    at += 1 + static_cast<size_t>(length);
  }
  return at < path.size();
}

std::string ShowPath(const Path& path) {
  std::string out;
  for (const Key& k : path) {
    // The bracket makes the text non-empty, so a comma follows even a zero-length first key.
    out += out.empty() ? "[" : ",";
    for (size_t j = 0; j < k.size(); ++j) {
      const unsigned char ch = k.bytes[j];
      char hex[3];
      std::snprintf(hex, sizeof hex, "%02x", ch);
      out += hex;
    }
  }
  return out.empty() ? "[]" : out + "]";
}

Key KeyOf(const uint8_t* data, const EntryShape& s) {
  // Room for the length byte and at most 63 key bytes.
  uint8_t key[64];
  CopyEntryKey(data, s, key);
  return Key::Of(key + 1, key[0]);
}

}  // namespace structure_check
