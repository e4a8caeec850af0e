// The services (zuz_services): messages to the user, the state the shell sets up, the
// settings store, the tool's own folder and the platform's answers about paths, for the
// layers above the engine; they use only the string table and the file layer.
//
// Every message the tool shows the user goes through ShowUserMessage: message boxes, and
// the error log notice (IDD_ERROR_LOG_NOTICE). The Windows program shows them modally; the headless
// build writes one line on standard error, the caption first. Tests install a sink, so no
// test ever waits on a modal box.
#pragma once

#include <cstdint>

enum class MessageIcon : uint8_t { kWarning, kError };

struct UserMessage {
  int32_t dialog = 0;  // 0: a message box; otherwise the dialog resource that shows `text`
  MessageIcon icon = MessageIcon::kWarning;
  const char* caption = "";
  const char* text = "";
};

// Shows the message over `owner` (null: no owner) and gives the answer (1 for OK).
int32_t ShowUserMessage(void* owner, const UserMessage& message);
// A message box with the caption "Caution" (IDS_CAUTION) and the warning icon.
void ShowCautionMessage(void* owner, const char* text);

// While a sink is installed, messages go to it instead (its answer is 1). Null removes it.
using UserMessageSink = void (*)(void* context, const UserMessage& message);
void SetUserMessageSink(UserMessageSink sink, void* context);
// The sink installed now (null when none) and its context, for a sink that records the
// messages and hands each on to the one it replaced.
UserMessageSink CurrentUserMessageSink(void** context);

// The platform's own way of showing a message (user_message_*.cpp).
int32_t ShowPlatformMessage(void* owner, const UserMessage& message);

// The headless way, a sink of its own: the caption, a colon and the text on one line of
// standard error. The native build's platform way; the Windows console program installs it
// at start-up so that no message box waits for an answer nobody can give.
void WriteUserMessageLine(void* context, const UserMessage& message);
