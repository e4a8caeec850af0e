/*
 * Converts between command-line text and the engine's counted byte strings, in both directions.
 * ParseKeyPath moves one position through the text, letting ParseComponent consume a component up
 * to its comma, and stores each as a length byte and its bytes behind a leading total. ParseValue
 * shares the hex reader but has no counts. The parsers fill an error text when they return false,
 * and their output may then be partly written.
 */
#include "key_path_syntax.h"

namespace {

constexpr int kComponentMax = 63;
constexpr int kPathMax = 127;

// Gives -1 for anything else, so ParseHex can convert a pair first and test the signs afterwards.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  return -1;
}

// Appends to `out`, which both callers pass in empty. No digits at all is a success that adds
// nothing: that makes x alone the empty value, while ParseComponent refuses it later by its size.
bool ParseHex(std::string_view digits, std::vector<uint8_t>* out, std::string* error) {
  if (digits.size() % 2 != 0) {
    *error = "odd number of hex digits in \"x" + std::string(digits) + "\"";
    return false;
  }
  for (size_t i = 0; i < digits.size(); i += 2) {
    const int hi = HexDigit(digits[i]);
    const int lo = HexDigit(digits[i + 1]);
    if (hi < 0 || lo < 0) {
      *error = "not a hex digit in \"x" + std::string(digits) + "\"";
      return false;
    }
    out->push_back(static_cast<uint8_t>(hi * 16 + lo));
  }
  return true;
}

// Reads one component starting at `at`; `at` ends on the comma after it or the end.
bool ParseComponent(std::string_view text, size_t* at, std::vector<uint8_t>* bytes,
                    std::string* error) {
  const size_t begin = *at;
  // Quotes are looked for before commas, so a comma inside a quoted text belongs to the component.
  if (begin < text.size() && text[begin] == '"') {
    const size_t close = text.find('"', begin + 1);
    if (close == std::string_view::npos) {
      *error = "a quoted component has no closing quote";
      return false;
    }
    bytes->assign(text.begin() + static_cast<std::ptrdiff_t>(begin) + 1,
                  text.begin() + static_cast<std::ptrdiff_t>(close));
    *at = close + 1;
  } else {
    size_t end = text.find(',', begin);
    if (end == std::string_view::npos) {
      end = text.size();
    }
    const std::string_view word = text.substr(begin, end - begin);
    *at = end;
    if (!word.empty() && (word[0] == 'x' || word[0] == 'X')) {
      if (!ParseHex(word.substr(1), bytes, error)) {
        return false;
      }
    } else {
      // The digit test keeps std::stoi from throwing and the three-character limit keeps its
      // result small. Leading zeros pass: 007 is 7.
      if (word.empty() || word.size() > 3 || word.find_first_not_of("0123456789") != word.npos) {
        *error = "\"" + std::string(word) +
                 "\" is not a number 0 to 255, a quoted text or x and hex digits";
        return false;
      }
      const int number = std::stoi(std::string(word));
      if (number > 255) {
        *error = "\"" + std::string(word) + "\" is above 255";
        return false;
      }
      bytes->push_back(static_cast<uint8_t>(number));
    }
  }
  // Only a quoted text can fail here, as in "AB"7, where `at` stands on the 7; the other branch
  // already stopped at a comma or the end.
  if (*at < text.size() && text[*at] != ',') {
    *error = "a component must be followed by a comma or the end";
    return false;
  }
  if (bytes->empty() || bytes->size() > kComponentMax) {
    *error = "a component has 1 to 63 bytes";
    return false;
  }
  return true;
}

}  // namespace

bool ParseKeyPath(std::string_view text, std::vector<uint8_t>* path, std::string* error) {
  // Reserves the leading length byte, which is filled in once all components are stored.
  path->assign(1, 0);
  if (text.empty()) {
    *error = "the path is empty";
    return false;
  }
  size_t at = 0;
  for (;;) {
    std::vector<uint8_t> component;
    if (!ParseComponent(text, &at, &component, error)) {
      return false;
    }
    // Bytes stored so far without the leading count, plus this component and its own length byte.
    // Two components of 63 bytes give 64 + 63 + 1 = 128 and are refused.
    if (path->size() - 1 + component.size() + 1 > kPathMax) {
      *error = "the path is longer than 127 bytes";
      return false;
    }
    path->push_back(static_cast<uint8_t>(component.size()));
    path->insert(path->end(), component.begin(), component.end());
    if (at >= text.size()) {
      break;
    }
    ++at;  // the comma
    if (at >= text.size()) {
      *error = "the path ends with a comma";
      return false;
    }
  }
  (*path)[0] = static_cast<uint8_t>(path->size() - 1);
  return true;
}

bool ParseValue(std::string_view text, std::vector<uint8_t>* value, std::string* error) {
  value->clear();
  // The size test keeps a lone quote from counting as both ends. Quotes further inside are kept as
  // bytes, unlike in a key component, which ends at the next quote.
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
    value->assign(text.begin() + 1, text.end() - 1);
    return true;
  }
  if (!text.empty() && (text[0] == 'x' || text[0] == 'X')) {
    return ParseHex(text.substr(1), value, error);
  }
  *error = "a value is a quoted text, x and hex digits, or x alone for the empty value";
  return false;
}

std::string FormatComponent(const uint8_t* bytes, int count) {
  // Comes before the printable test, so the single byte 0x41 is written as 65 and not as "A".
  if (count == 1) {
    return std::to_string(bytes[0]);
  }
  // Starting from count > 0 sends an empty component to the hex form, a bare x.
  bool printable = count > 0;
  for (int i = 0; i < count; ++i) {
    printable = printable && bytes[i] >= 0x20 && bytes[i] < 0x7F && bytes[i] != '"';
  }
  if (printable) {
    return "\"" + std::string(reinterpret_cast<const char*>(bytes), static_cast<size_t>(count)) +
           "\"";
  }
  return "x" + HexText(bytes, static_cast<size_t>(count));
}

std::string HexText(const uint8_t* bytes, size_t count) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(count * 2);
  for (size_t i = 0; i < count; ++i) {
    out += kDigits[bytes[i] >> 4];
    out += kDigits[bytes[i] & 15];
  }
  return out;
}
