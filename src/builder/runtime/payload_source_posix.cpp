#include "builder/runtime/payload_source.h"

// Weak, so that programs and tests that never link the payload arrays still link; the
// reference then resolves to null.
extern bool FindLinkedPayload(int16_t resource, PayloadBytes* payload) __attribute__((weak));

bool FindPayloadBytes(int16_t resource, PayloadBytes* payload) {
  *payload = PayloadBytes{};
  if (FindLinkedPayload == nullptr) {
    return false;
  }
  return FindLinkedPayload(resource, payload);
}
