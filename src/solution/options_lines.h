// Splitting an options file into lines of key, "=" and value, block by block. A line ends
// at a line feed (a carriage return just before it is dropped) or at the end of the file.
// The key is what comes before the first "="; everything after it, further "=" included,
// is the value. A line without "=" yields nothing, unless the splitter is given a handler
// for such lines (for warnings); empty lines, and lines of blanks only, never reach it. A UTF-8
// byte-order mark (EF BB BF) at the very start of the file is no part of the first key.
#pragma once

#include <cstdint>

inline constexpr int32_t kMaxOptionsKey = 255;
inline constexpr int32_t kMaxOptionsValue = 1023;

struct OptionsLine {
  uint8_t key[256];                  // counted
  bool keyTooLong;                   // more than 255 characters: recognised as no key
  char value[kMaxOptionsValue + 1];  // NUL after the kept characters
  int32_t valueLength;               // at most 1023; the rest of a longer line is dropped
  int32_t number;                    // the line's number in the file, from 1
};

using OptionsLineHandler = void (*)(void* context, const OptionsLine& line);

struct OptionsLineSplitter {
  OptionsLine line;
  int32_t keyLength = 0;       // characters seen before "=" (may pass 255)
  bool inValue = false;        // the line's "=" has been seen
  bool lastWasReturn = false;  // the last byte seen on this line was a carriage return
  bool returnKept = false;     // ... and it was kept in the key or value
  bool lineStarted = false;
  int32_t markMatched = 0;  // bytes of a byte-order mark seen at the start of the file
  bool pastMark = false;    // the start of the file has been looked at
  int32_t lineNumber = 0;   // lines ended so far
  // Called for a line without "=": its text (at most 255 characters) in `key`, no value.
  OptionsLineHandler withoutEquals = nullptr;
};

// Starts a file; the handler for lines without "=" is kept.
void StartOptionsLines(OptionsLineSplitter* splitter);
// Feeds the next `count` bytes of the file; calls `handler` for every complete line.
void FeedOptionsBytes(OptionsLineSplitter* splitter, const uint8_t* bytes, int32_t count,
                      OptionsLineHandler handler, void* context);
// The end of the file: a last line without a line feed is handled like any other.
void FinishOptionsLines(OptionsLineSplitter* splitter, OptionsLineHandler handler, void* context);
