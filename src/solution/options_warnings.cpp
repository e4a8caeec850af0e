#include "solution/options_warnings.h"

#include <cstdio>
#include <cstring>

#include "services/warnings.h"

namespace {

// Only A to Z change; any other byte, accented letters included, is compared as it stands,
// whatever the locale.
char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Edit distance with adjacent transpositions ("Nmae" is one step from "Name"), without
// regard to ASCII case. Keys are short; texts longer than a key by far are no misspelling.
int32_t Distance(const char* a, int32_t n, const char* b, int32_t m) {
  // Bounds the table on the stack. The 64 returned for a longer text lies far above the 4 steps
  // NearestOptionsKey allows at most, so such a text never counts as near.
  constexpr int32_t kMax = 64;
  if (n > kMax || m > kMax) {
    return kMax;
  }
  // d[i][j] is the number of steps between the first i characters of a and the first j of b. Row 0
  // and column 0 stand for an empty text, hence the extra row and column.
  int32_t d[kMax + 1][kMax + 1];
  for (int32_t i = 0; i <= n; ++i) {
    d[i][0] = i;
  }
  for (int32_t j = 0; j <= m; ++j) {
    d[0][j] = j;
  }
  for (int32_t i = 1; i <= n; ++i) {
    for (int32_t j = 1; j <= m; ++j) {
      const int32_t cost = Lower(a[i - 1]) == Lower(b[j - 1]) ? 0 : 1;
      int32_t best = d[i - 1][j] + 1;
      if (d[i][j - 1] + 1 < best) {
        best = d[i][j - 1] + 1;
      }
      if (d[i - 1][j - 1] + cost < best) {
        best = d[i - 1][j - 1] + cost;
      }
      // Two neighbours swapped cost one step instead of two replacements. For "Nmae" and "Name" at
      // i = 3, j = 3 the pairs "ma" and "am" cross, so the cell becomes d[1][1] + 1 = 1. The tests
      // i > 1 and j > 1 keep both the letters and the cell two back inside their arrays.
      if (i > 1 && j > 1 && Lower(a[i - 1]) == Lower(b[j - 2]) &&
          Lower(a[i - 2]) == Lower(b[j - 1]) && d[i - 2][j - 2] + 1 < best) {
        best = d[i - 2][j - 2] + 1;
      }
      d[i][j] = best;
    }
  }
  return d[n][m];
}

// The text of a line's key for a message: cut, so that a stray long line stays one line.
void KeyText(const OptionsLine& line, char* out, size_t size) {
  // With the three dots and the final zero this makes at most 64 bytes, which fits the callers'
  // 80-byte buffers.
  const size_t shown = 60;
  size_t length = line.key[0];
  const bool cut = length > shown || line.keyTooLong;
  if (length > shown) {
    length = shown;
  }
  // The precision limits how far the key is read, so its counted length decides and not a zero
  // byte after it.
  std::snprintf(out, size, "%.*s%s", static_cast<int>(length),
                reinterpret_cast<const char*>(line.key + 1), cut ? "..." : "");
}

void Warn(const char* path, const OptionsLine& line, const char* what) {
  char text[512];
  std::snprintf(text, sizeof text, "%s: line %d: %s", path, static_cast<int>(line.number), what);
  ReportWarning(text);
}

// One sign may lead, and digits must fill the rest: "-1" passes, while "", "+", "1 " and "1x" do
// not.
bool IsWholeNumber(const char* value) {
  const char* p = value;
  if (*p == '+' || *p == '-') {
    ++p;
  }
  if (*p == 0) {
    return false;
  }
  for (; *p != 0; ++p) {
    if (*p < '0' || *p > '9') {
      return false;
    }
  }
  return true;
}

bool IsNoCase(const char* a, const char* b) {
  for (; *a != 0 && *b != 0; ++a, ++b) {
    if (Lower(*a) != Lower(*b)) {
      return false;
    }
  }
  // The loop stops at the end of the shorter text, so the last bytes are equal only if both ended:
  // "Add" against "Added" compares 0 with 'e' and fails.
  return *a == *b;
}

void ValueText(const OptionsLine& line, char* out, size_t size) {
  const int shown = 60;
  std::snprintf(out, size, "%.*s%s", shown, line.value, line.valueLength > shown ? "..." : "");
}

}  // namespace

const char* NearestOptionsKey(const char* text, int32_t length) {
  // Near enough: a third of the key's letters may be wrong, at least one and at most four.
  const char* nearest = nullptr;
  int32_t best = 0;
  for (const char* key : kOptionsKeys) {
    const int32_t keyLength = static_cast<int32_t>(std::strlen(key));
    int32_t allowed = keyLength / 3;
    // "Auto" (4 letters) allows 1 step, "Kiosk Mode" (10) allows 3, and "Rename Script Menu" (18)
    // would allow 6 but is held to 4.
    allowed = allowed < 1 ? 1 : (allowed > 4 ? 4 : allowed);
    const int32_t d = Distance(text, length, key, keyLength);
    // The strict comparison lets the earlier key in kOptionsKeys win when two are equally near.
    if (d <= allowed && (nearest == nullptr || d < best)) {
      nearest = key;
      best = d;
    }
  }
  return nearest;
}

// The caller has already found the key unknown, so this warns unconditionally. A key marked too
// long gets no suggestion.
bool WarnUnknownKey(const char* path, const OptionsLine& line) {
  char key[80];
  KeyText(line, key, sizeof key);
  const char* nearest =
      line.keyTooLong ? nullptr
                      : NearestOptionsKey(reinterpret_cast<const char*>(line.key + 1), line.key[0]);
  char what[200];
  if (nearest != nullptr) {
    std::snprintf(what, sizeof what, "unknown key '%s' (did you mean '%s'?)", key, nearest);
  } else {
    std::snprintf(what, sizeof what, "unknown key '%s'", key);
  }
  Warn(path, line, what);
  return true;
}

// A line without "=" is most often a key and value whose "=" was lost ("Auto 1") or a key
// alone: the nearest key is looked for in the whole text and in each of its starts.
bool WarnLineWithoutEquals(const char* path, const OptionsLine& line) {
  char text[80];
  KeyText(line, text, sizeof text);
  const char* chars = reinterpret_cast<const char*>(line.key + 1);
  const char* nearest = NearestOptionsKey(chars, line.key[0]);
  for (const char* key : kOptionsKeys) {
    const size_t n = std::strlen(key);
    // Distance 0 over equal lengths means the text starts with this key, case aside. "Auto 1" as a
    // whole is 2 steps from "Auto", one too many, but its first 4 characters match. Requiring n to
    // be below the text's length keeps the comparison inside the text.
    if (nearest == nullptr && n < line.key[0] &&
        Distance(chars, static_cast<int32_t>(n), key, static_cast<int32_t>(n)) == 0) {
      nearest = key;
    }
  }
  char what[220];
  if (nearest != nullptr) {
    std::snprintf(what, sizeof what, "no \"=\" in '%s', so it is ignored (did you mean '%s=...'?)",
                  text, nearest);
  } else {
    std::snprintf(what, sizeof what, "no \"=\" in '%s', so it is ignored", text);
  }
  Warn(path, line, what);
  return true;
}

// readAsOn is the caller's own reading of the value and is only reported here. An empty value is
// no number either, so it warns too.
bool WarnFlagValue(const char* path, const OptionsLine& line, bool readAsOn) {
  if (IsWholeNumber(line.value)) {
    return false;
  }
  char key[80];
  KeyText(line, key, sizeof key);
  char value[80];
  ValueText(line, value, sizeof value);
  char what[260];
  std::snprintf(what, sizeof what, "'%s' takes a number (0 off, any other on): '%s' is read as %s",
                key, value, readAsOn ? "on" : "0 (off)");
  Warn(path, line, what);
  return true;
}

bool WarnExtensionModeValue(const char* path, const OptionsLine& line) {
  // The empty value is accepted because the options writer itself writes it when extensions are
  // kept.
  if (line.value[0] == 0 || IsNoCase(line.value, "Add") || IsNoCase(line.value, "Remove")) {
    return false;
  }
  char key[80];
  KeyText(line, key, sizeof key);
  char value[80];
  ValueText(line, value, sizeof value);
  char what[300];
  std::snprintf(what, sizeof what,
                "'%s' takes Add, Remove or nothing: '%s' is read as nothing (the file names "
                "keep their extensions as they are)",
                key, value);
  Warn(path, line, what);
  return true;
}

bool WarnValueWithNul(const char* path, const OptionsLine& line) {
  const size_t kept = std::strlen(line.value);
  if (kept >= static_cast<size_t>(line.valueLength)) {
    return false;
  }
  char key[80];
  KeyText(line, key, sizeof key);
  char what[200];
  std::snprintf(what, sizeof what,
                "the value of '%s' holds a NUL character: only the %d characters before it are "
                "used",
                key, static_cast<int>(kept));
  Warn(path, line, what);
  return true;
}

bool WarnScriptNotFound(const char* path, const OptionsLine& line, const char* primaryName,
                        bool primaryOpened) {
  char key[80];
  KeyText(line, key, sizeof key);
  char value[80];
  ValueText(line, value, sizeof value);
  char what[400];
  if (primaryName == nullptr) {
    std::snprintf(what, sizeof what,
                  "'%s': no primary file is given before this line to find the script '%s' in, "
                  "so no custom script is used",
                  key, value);
  } else if (primaryOpened) {
    std::snprintf(what, sizeof what,
                  "'%s': the primary file %s holds no script '%s', so no custom script is used",
                  key, primaryName, value);
  } else {
    std::snprintf(what, sizeof what,
                  "'%s': the primary file %s could not be opened to find the script '%s', so no "
                  "custom script is used",
                  key, primaryName, value);
  }
  Warn(path, line, what);
  return true;
}
