#include "services/user_message.h"

// Headless: one line on standard error; the user cannot answer, so every message counts as
// confirmed.
int32_t ShowPlatformMessage(void*, const UserMessage& message) {
  WriteUserMessageLine(nullptr, message);
  return 1;
}
