// The native settings file: "quillbase-zuzararur/6.0.conf" in the configuration folder, one
// value a line as NAME=dword:DECIMAL or NAME=sz:TEXT. A line of another form gives a value of
// another kind, which readers ignore as they ignore a registry value of the wrong type.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "services/settings.h"

namespace {

constexpr size_t kMaxSettingsBytes = 65536;  // a settings file is a few lines

std::string SettingsFolder() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::string folder;
  // Only an absolute folder counts; a relative one is ignored as if unset.
  if (config != nullptr && config[0] == '/') {
    folder = config;
  } else {
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') {
      return {};
    }
    folder = std::string(home) + "/.config";
  }
  return folder + "/quillbase-zuzararur";
}

bool MakeFolders(const std::string& folder) {
  for (size_t slash = 1; slash <= folder.size(); ++slash) {
    if (slash == folder.size() || folder[slash] == '/') {
      const std::string part = folder.substr(0, slash);
      if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) {
        return false;
      }
    }
  }
  return true;
}

// The file's lines, made empty on first use; false when it can be neither read nor made.
bool LoadLines(std::vector<std::string>* lines, std::string* path) {
  const std::string folder = SettingsFolder();
  if (folder.empty() || !MakeFolders(folder)) {
    return false;
  }
  *path = folder + "/6.0.conf";
  FILE* file = std::fopen(path->c_str(), "rb");
  if (file == nullptr) {
    file = std::fopen(path->c_str(), "ab");  // first start: the empty settings file
    if (file == nullptr) {
      return false;
    }
    std::fclose(file);
    return true;
  }
  std::string text(kMaxSettingsBytes, '\0');
  text.resize(std::fread(text.data(), 1, kMaxSettingsBytes, file));
  std::fclose(file);
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      end = text.size();
    }
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
    }
    lines->push_back(line);
    start = end + 1;
  }
  return true;
}

void ParseValue(const std::string& text, SettingValue* value) {
  if (text.rfind("dword:", 0) == 0) {
    const std::string digits = text.substr(6);
    char* end = nullptr;
    errno = 0;
    const unsigned long long number = std::strtoull(digits.c_str(), &end, 10);
    if (!digits.empty() && *end == 0 && errno == 0 && number <= 0xFFFFFFFFull) {
      value->kind = SettingKind::kDword;
      value->dword = static_cast<uint32_t>(number);
      return;
    }
  } else if (text.rfind("sz:", 0) == 0) {
    value->kind = SettingKind::kString;
    std::strncpy(value->text, text.c_str() + 3, sizeof value->text - 1);
    value->text[sizeof value->text - 1] = 0;
    return;
  }
  value->kind = SettingKind::kOther;
}

}  // namespace

bool ReadSettingValue(const char* name, SettingValue* value) {
  *value = SettingValue{};
  std::vector<std::string> lines;
  std::string path;
  if (!LoadLines(&lines, &path)) {
    return false;
  }
  const std::string prefix = std::string(name) + "=";
  for (const std::string& line : lines) {
    if (line.rfind(prefix, 0) == 0) {
      ParseValue(line.substr(prefix.size()), value);
    }
  }
  return true;
}

bool WriteSettingDword(const char* name, uint32_t value) {
  std::vector<std::string> lines;
  std::string path;
  if (!LoadLines(&lines, &path)) {
    return false;
  }
  const std::string prefix = std::string(name) + "=";
  std::string text;
  for (const std::string& line : lines) {
    if (line.rfind(prefix, 0) != 0 && !line.empty()) {
      text += line + "\n";
    }
  }
  text += prefix + "dword:" + std::to_string(value) + "\n";
  // Written beside the file and moved over it, so that a failed write keeps the old one.
  const std::string temporary = path + ".new";
  FILE* file = std::fopen(temporary.c_str(), "wb");
  if (file == nullptr) {
    return false;
  }
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  if (std::fclose(file) != 0 || !written || std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}
