/*
 * Writes the caption and text to standard error, ignoring icon and dialog.
 */
#include <cstdio>

#include "services/user_message.h"

void WriteUserMessageLine(void*, const UserMessage& message) {
  std::fprintf(stderr, "%s: %s\n", message.caption, message.text);
  std::fflush(stderr);
}
