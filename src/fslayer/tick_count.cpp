// One clock for both builds: the steady clock counts from an unspecified start (system
// start on the platforms we build for) and never goes back. The 64-bit count keeps
// OSSeconds monotonic past the 49.7 days after which the 32-bit millisecond count wraps.
#include "fslayer/tick_count.h"

#include <chrono>

#include "fslayer/layer_state.h"

uint64_t TickCount64() {
  if (TickSource source = LayerState().tickSource) {
    return source();
  }
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

uint32_t TickCount() {
  return static_cast<uint32_t>(TickCount64());
}

void SetTickSource(TickSource source) {
  LayerState().tickSource = source;
}
