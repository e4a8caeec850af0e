// Key paths for tests, written as lists of components: a number is a one-byte component, a
// text its bytes. MakeKeyPath({32, 5, "NAME"}) is 08 01 20 01 05 04 'N' 'A' 'M' 'E'.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct KeyPart {
  KeyPart(int value) : bytes(1, static_cast<char>(value)) {}  // NOLINT: a list of parts
  KeyPart(const char* text) : bytes(text) {}                  // NOLINT
  KeyPart(std::string text) : bytes(std::move(text)) {}       // NOLINT
  std::string bytes;
};

inline std::string MakeKeyPath(const std::vector<KeyPart>& parts) {
  std::string path(1, '\0');
  for (const KeyPart& part : parts) {
    path += static_cast<char>(part.bytes.size());
    path += part.bytes;
  }
  path[0] = static_cast<char>(path.size() - 1);
  return path;
}

inline const uint8_t* KeyBytes(const std::string& path) {
  return reinterpret_cast<const uint8_t*>(path.data());
}
