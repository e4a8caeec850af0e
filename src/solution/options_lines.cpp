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

void EndLine(OptionsLineSplitter* s, OptionsLineHandler handler, void* context) {
  if (s->inValue) {
    if (s->lastWasReturn && s->returnKept && s->line.valueLength > 0) {
      --s->line.valueLength;  // the carriage return of a CR LF ending
    }
    s->line.value[s->line.valueLength] = 0;
    handler(context, s->line);
  }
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
    ++s->keyLength;
    return;
  }
  if (s->line.valueLength < kMaxOptionsValue) {
    s->line.value[s->line.valueLength++] = static_cast<char>(byte);
    s->returnKept = s->lastWasReturn;
  }
}

}  // namespace

void StartOptionsLines(OptionsLineSplitter* splitter) {
  ResetLine(splitter);
}

void FeedOptionsBytes(OptionsLineSplitter* splitter, const uint8_t* bytes, int32_t count,
                      OptionsLineHandler handler, void* context) {
  for (int32_t i = 0; i < count; ++i) {
    if (bytes[i] == '\n') {
      EndLine(splitter, handler, context);
    } else {
      TakeByte(splitter, bytes[i]);
    }
  }
}

void FinishOptionsLines(OptionsLineSplitter* splitter, OptionsLineHandler handler, void* context) {
  if (splitter->lineStarted) {
    EndLine(splitter, handler, context);
  }
}
