#include <cstdio>

#include "services/user_message.h"

// Headless: the caption, a colon and the text on one line of standard error; the user
// cannot answer, so every message counts as confirmed.
int32_t ShowPlatformMessage(void*, const UserMessage& message) {
  std::fprintf(stderr, "%s: %s\n", message.caption, message.text);
  std::fflush(stderr);
  return 1;
}
