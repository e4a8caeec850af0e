#include "solution/input_refusal.h"

#include <cstdio>
#include <cstring>

#include "resources/resource.h"
#include "resources/strings.h"
#include "services/user_message.h"

namespace {

// A name longer than a path keeps its first characters and ends in "...", so that the
// reason after it still fits the message.
constexpr size_t kMaxShownName = 256;

// `shown` receives at most 257 bytes, the NUL included: a name of 256 characters is copied whole,
// one of 300 becomes its first 253 and the three dots.
void CutName(const char* name, char shown[kMaxShownName + 4]) {
  const size_t length = strnlen(name, kMaxShownName + 1);
  if (length <= kMaxShownName) {
    std::memcpy(shown, name, length + 1);
    return;
  }
  std::memcpy(shown, name, kMaxShownName - 3);
  std::strcpy(shown + kMaxShownName - 3, "...");
}

void FormatReason(const InputRefusal& refusal, char* reason, int32_t capacity) {
  char number[16];
  std::snprintf(number, sizeof number, "%d", refusal.code);
  switch (refusal.reason) {
    case RefusalReason::kMissing:
      if (refusal.systemReason != SystemReason::kNone) {
        std::snprintf(reason, static_cast<size_t>(capacity), "%s",
                      SystemReasonText(refusal.systemReason));
        return;
      }
      LoadResourceString(IDS_REASON_MISSING, reason, capacity);
      return;
    case RefusalReason::kNotAFile:
      if (refusal.systemReason != SystemReason::kNone) {
        std::snprintf(reason, static_cast<size_t>(capacity), "%s",
                      SystemReasonText(refusal.systemReason));
        return;
      }
      LoadResourceString(IDS_REASON_NOT_A_FILE, reason, capacity);
      return;
    case RefusalReason::kOtherVersion: {
      const char* values[] = {refusal.text};
      FormatResourceString(IDS_REASON_OTHER_VERSION, reason, capacity, values, 1);
      return;
    }
    case RefusalReason::kSecondOptionsFile:
      LoadResourceString(IDS_REASON_SECOND_OPTIONS, reason, capacity);
      return;
    case RefusalReason::kTakenTwice:
      LoadResourceString(IDS_REASON_TAKEN_TWICE, reason, capacity);
      return;
    case RefusalReason::kSameOutputName: {
      const char* values[] = {refusal.text};
      FormatResourceString(IDS_REASON_SAME_OUTPUT_NAME, reason, capacity, values, 1);
      return;
    }
    case RefusalReason::kRuntimeFileName:
    case RefusalReason::kTemporaryName: {
      const char* values[] = {refusal.text};
      const int32_t frame = refusal.reason == RefusalReason::kRuntimeFileName
                                ? IDS_REASON_RUNTIME_FILE_NAME
                                : IDS_REASON_TEMPORARY_NAME;
      FormatResourceString(frame, reason, capacity, values, 1);
      return;
    }
    case RefusalReason::kPathTooLong: {
      const char* values[] = {refusal.text, number};
      FormatResourceString(IDS_REASON_PATH_TOO_LONG, reason, capacity, values, 2);
      return;
    }
    case RefusalReason::kUnreadable:
      LoadResourceString(IDS_REASON_UNREADABLE, reason, capacity);
      return;
    case RefusalReason::kCode:
    case RefusalReason::kNone:
      break;
  }
  const char* meaning = refusal.systemReason != SystemReason::kNone
                            ? SystemReasonText(refusal.systemReason)
                            : ResultCodeMeaning(refusal.code);
  if (meaning == nullptr) {
    const char* values[] = {number};
    FormatResourceString(IDS_REASON_BARE_CODE, reason, capacity, values, 1);
    return;
  }
  const char* values[] = {meaning, number};
  FormatResourceString(IDS_REASON_CODE, reason, capacity, values, 2);
}

}  // namespace

InputRefusal RefusalForCode(OSErr code) {
  InputRefusal refusal;
  refusal.reason = RefusalReason::kCode;
  refusal.code = code;
  return refusal;
}

InputRefusal RefusalForFailedCall(OSErr code) {
  InputRefusal refusal = RefusalForCode(code);
  refusal.systemReason = ReasonForSystemError(OSLastFailure().systemError);
  return refusal;
}

int32_t FormatInputRefusal(int32_t frame, const char* name, const InputRefusal& refusal, char* text,
                           int32_t capacity) {
  char shown[kMaxShownName + 4];
  CutName(name, shown);
  char reason[512];
  FormatReason(refusal, reason, sizeof reason);
  const char* values[] = {shown, reason};
  return FormatResourceString(frame, text, capacity, values, 2);
}

void ShowInputRefusal(void* owner, const char* name, const InputRefusal& refusal) {
  // The name takes up to 256 characters and the reason buffer holds up to 511, which leaves room
  // here for the frame's own words.
  char text[1024];
  FormatInputRefusal(IDS_CANNOT_USE, name, refusal, text, sizeof text);
  ShowCautionMessage(owner, text);
}
