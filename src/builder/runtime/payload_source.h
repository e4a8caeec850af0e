// Where the payload bytes come from. The Windows program carries them as resources of type
// "FORK", language 1033, numbered 1 to 31, in its own module; the native build links them in
// as arrays (a generated source that defines FindLinkedPayload, linked into the program by
// the zuz_payloads target). Either way the bytes stay valid until the process ends.
#pragma once

#include <cstdint>

struct PayloadBytes {
  const uint8_t* bytes = nullptr;
  uint32_t size = 0;
};

// False when the resource is missing or cannot be loaded, locked or sized.
[[nodiscard]] bool FindPayloadBytes(int16_t resource, PayloadBytes* payload);

// Defined by the generated payload source of the native build. A program that does not link
// the payloads has none: FindPayloadBytes then finds nothing.
[[nodiscard]] bool FindLinkedPayload(int16_t resource, PayloadBytes* payload);
