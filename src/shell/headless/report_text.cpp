#include "shell/headless/report_text.h"

#include "fslayer/char_tables.h"
#include "solution/options_record.h"

namespace {

std::string Bytes(const uint8_t* bytes, int32_t length) {
  return std::string(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length));
}

}  // namespace

std::string EngineText(const uint8_t* counted) {
  std::string text(counted[0], '\0');
  OSToWindowsChars(counted + 1, text.data(), counted[0]);
  return text;
}

std::string WindowsText(const uint8_t* counted) {
  return Bytes(counted + 1, counted[0]);
}

std::optional<std::string> EngineBytes(const ObservedBytes& value) {
  if (value.bytes == nullptr) {
    return std::nullopt;
  }
  std::string text(static_cast<size_t>(value.length), '\0');
  OSToWindowsChars(value.bytes, text.data(), value.length);
  return text;
}

std::string KeyPathText(const uint8_t* keyPath) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  const int32_t end = 1 + keyPath[0];
  for (int32_t at = 1; at < end;) {
    const int32_t count = keyPath[at];
    const uint8_t* bytes = keyPath + at + 1;
    at += 1 + count;
    if (!text.empty()) {
      text += ',';
    }
    if (count == 1) {
      text += std::to_string(bytes[0]);
      continue;
    }
    bool printable = count > 0;
    for (int32_t i = 0; i < count; ++i) {
      printable = printable && bytes[i] >= 0x20 && bytes[i] < 0x7F && bytes[i] != '"';
    }
    if (printable) {
      text += '"' + Bytes(bytes, count) + '"';
      continue;
    }
    text += 'x';
    for (int32_t i = 0; i < count; ++i) {
      text += kDigits[bytes[i] >> 4];
      text += kDigits[bytes[i] & 15];
    }
  }
  return text;
}

std::string ScriptIdText(const uint8_t* id) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  if (id[0] == 0) {
    return text;
  }
  text = "x";
  for (int32_t i = 1; i <= id[0] && i <= kScriptIdCapacity; ++i) {
    text += kDigits[id[i] >> 4];
    text += kDigits[id[i] & 15];
  }
  return text;
}
