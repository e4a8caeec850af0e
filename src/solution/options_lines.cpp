/*
 * A byte-by-byte state machine that cuts a file into key and value lines and reports each through
 * a callback. Bytes first pass the check for a byte-order mark, then go to the key or, once "="
 * has been seen, to the value; a line feed ends the line. All state sits in the splitter, so a
 * line or a mark may be split across blocks. Call StartOptionsLines first, then feed the blocks,
 * then FinishOptionsLines.
 */
#include "solution/options_lines.h"

namespace {

void ResetLine(OptionsLineSplitter* s) {
  s->line.key[0] = 0;
  s->line.keyTooLong = false;
  s->line.value[0] = 0;
  s->line.valueLength = 0;
  s->keyLength = 0;
  s->inValue = false;
  s->lastWasReturn = false;
  s->returnKept = false;
  s->lineStarted = false;
}

// A line of nothing but blanks, tabs and a carriage return says nothing.
bool IsBlankKey(const OptionsLineSplitter* s) {
  for (int32_t i = 1; i <= s->line.key[0]; ++i) {
    const uint8_t c = s->line.key[i];
    if (c != ' ' && c != '\t' && c != '\r') {
      return false;
    }
  }
  // A key over 255 characters counts as text even when the part that was kept is blank.
  return s->keyLength <= kMaxOptionsKey;
}

void EndLine(OptionsLineSplitter* s, OptionsLineHandler handler, void* context) {
  // Unreported lines are counted too, so the numbers match the file.
  s->line.number = ++s->lineNumber;
  if (!s->inValue && s->withoutEquals != nullptr && !IsBlankKey(s)) {
    // Beyond 255 characters the return was never stored, and the cut would take a real character.
    if (s->lastWasReturn && s->line.key[0] > 0 && s->keyLength <= kMaxOptionsKey) {
      --s->line.key[0];  // the carriage return of a CR LF ending
    }
    s->line.keyTooLong = s->keyLength > kMaxOptionsKey;
    s->withoutEquals(context, s->line);
  }
  if (s->inValue) {
    // "Auto=1" with CR LF arrives as "1" and a return, length 2, and is cut to 1. When the value
    // was already full the return was dropped, so returnKept is false and nothing is cut.
    if (s->lastWasReturn && s->returnKept && s->line.valueLength > 0) {
      --s->line.valueLength;  // the carriage return of a CR LF ending
    }
    s->line.value[s->line.valueLength] = 0;
    handler(context, s->line);
  }
  // The handler was given this same line by reference, so it must copy whatever it wants to keep.
  ResetLine(s);
}

void TakeByte(OptionsLineSplitter* s, uint8_t byte) {
  s->lineStarted = true;
  s->lastWasReturn = byte == '\r';
  s->returnKept = false;
  if (!s->inValue) {
    if (byte == '=') {
      s->inValue = true;
      s->line.keyTooLong = s->keyLength > kMaxOptionsKey;
      return;
    }
    if (s->keyLength < kMaxOptionsKey) {
      s->line.key[1 + s->keyLength] = byte;
      s->line.key[0] = static_cast<uint8_t>(s->keyLength + 1);
    }
    // Counts on past the stored 255, which is how an overlong key is recognised.
    ++s->keyLength;
    return;
  }
  if (s->line.valueLength < kMaxOptionsValue) {
    s->line.value[s->line.valueLength++] = static_cast<char>(byte);
    s->returnKept = s->lastWasReturn;
  }
}

void FeedByte(OptionsLineSplitter* s, uint8_t byte, OptionsLineHandler handler, void* context) {
  if (byte == '\n') {
    EndLine(s, handler, context);
  } else {
    TakeByte(s, byte);
  }
}

constexpr uint8_t kByteOrderMark[] = {0xEF, 0xBB, 0xBF};

// The bytes of a mark that began but did not go on are text after all.
void GiveBackMarkBytes(OptionsLineSplitter* s, OptionsLineHandler handler, void* context) {
  const int32_t matched = s->markMatched;
  s->markMatched = 0;
  s->pastMark = true;
  for (int32_t i = 0; i < matched; ++i) {
    FeedByte(s, kByteOrderMark[i], handler, context);
  }
}

// True when the byte belongs to a byte-order mark at the start of the file and is dropped.
bool TakeMarkByte(OptionsLineSplitter* s, uint8_t byte, OptionsLineHandler handler, void* context) {
  if (s->pastMark) {
    return false;
  }
  if (byte == kByteOrderMark[s->markMatched]) {
    if (++s->markMatched == static_cast<int32_t>(sizeof kByteOrderMark)) {
      s->markMatched = 0;
      s->pastMark = true;
    }
    return true;
  }
  // For EF BB 41 the first two bytes are fed as text here, and the caller then feeds 41. A
  // mismatch on the very first byte gives back nothing and just ends the check.
  GiveBackMarkBytes(s, handler, context);
  return false;
}

}  // namespace

void StartOptionsLines(OptionsLineSplitter* splitter) {
  ResetLine(splitter);
  splitter->markMatched = 0;
  splitter->pastMark = false;
  splitter->lineNumber = 0;
}

void FeedOptionsBytes(OptionsLineSplitter* splitter, const uint8_t* bytes, int32_t count,
                      OptionsLineHandler handler, void* context) {
  for (int32_t i = 0; i < count; ++i) {
    if (!TakeMarkByte(splitter, bytes[i], handler, context)) {
      FeedByte(splitter, bytes[i], handler, context);
    }
  }
}

void FinishOptionsLines(OptionsLineSplitter* splitter, OptionsLineHandler handler, void* context) {
  // Must come before the test: a file holding only part of a mark starts its line here.
  GiveBackMarkBytes(splitter, handler, context);
  if (splitter->lineStarted) {
    EndLine(splitter, handler, context);
  }
}
