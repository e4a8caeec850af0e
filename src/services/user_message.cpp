/*
 * Sends each message either to the installed sink or to the platform's display. One static state
 * holds the sink and its context, and cautions take the same route, so a sink receives them too.
 */
#include "services/user_message.h"

#include "resources/resource.h"
#include "resources/strings.h"

namespace {

struct MessageSinkState {
  UserMessageSink sink = nullptr;
  void* context = nullptr;
};

MessageSinkState& SinkState() {
  static MessageSinkState state;
  return state;
}

}  // namespace

void SetUserMessageSink(UserMessageSink sink, void* context) {
  SinkState().sink = sink;
  SinkState().context = context;
}

UserMessageSink CurrentUserMessageSink(void** context) {
  *context = SinkState().context;
  return SinkState().sink;
}

int32_t ShowUserMessage(void* owner, const UserMessage& message) {
  if (SinkState().sink != nullptr) {
    SinkState().sink(SinkState().context, message);
    return 1;
  }
  return ShowPlatformMessage(owner, message);
}

void ShowCautionMessage(void* owner, const char* text) {
  char caption[64];
  LoadResourceString(IDS_CAUTION, caption, sizeof caption);
  UserMessage message;
  // The message only points at this local buffer, so a sink that keeps messages must copy the
  // caption.
  message.caption = caption;
  message.text = text;
  ShowUserMessage(owner, message);
}
