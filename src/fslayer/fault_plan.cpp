// The plan's text and, in the builds that have the seam, its state.
#include "fslayer/fault_plan.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#endif

#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* kKindNames[kFaultKindCount] = {
    "open",   "create", "delete", "rename", "read",  "write",
    "length", "flush",  "close",  "folder", "alloc",
};

struct NamedError {
  const char* name;
  int error;
};

#ifdef _WIN32
constexpr NamedError kErrorNames[] = {
    {"DISK_FULL", ERROR_DISK_FULL},
    {"HANDLE_DISK_FULL", ERROR_HANDLE_DISK_FULL},
    {"IO_DEVICE", ERROR_IO_DEVICE},
    {"CRC", ERROR_CRC},
    {"ACCESS_DENIED", ERROR_ACCESS_DENIED},
    {"WRITE_PROTECT", ERROR_WRITE_PROTECT},
    {"NOT_ENOUGH_MEMORY", ERROR_NOT_ENOUGH_MEMORY},
};
#else
constexpr NamedError kErrorNames[] = {
    {"EIO", EIO},       {"ENOSPC", ENOSPC}, {"ENOMEM", ENOMEM},
    {"EACCES", EACCES}, {"EROFS", EROFS},   {"EDQUOT", EDQUOT},
};
#endif

bool ErrorFromText(const char* text, int* error) {
  for (const NamedError& named : kErrorNames) {
    if (std::strcmp(text, named.name) == 0) {
      *error = named.error;
      return true;
    }
  }
  char* end = nullptr;
  const long number = std::strtol(text, &end, 10);
  if (end == text || *end != 0 || number <= 0 || number > 0x7FFFFFFF) {
    return false;
  }
  *error = static_cast<int>(number);
  return true;
}

bool CountFromText(const char* text, uint32_t* count) {
  char* end = nullptr;
  const unsigned long number = std::strtoul(text, &end, 10);
  if (end == text || *end != 0 || text[0] == '-' || number > 0xFFFFFFFFul) {
    return false;
  }
  *count = static_cast<uint32_t>(number);
  return true;
}

}  // namespace

int FaultDefaultError(FaultKind kind) {
#ifdef _WIN32
  return kind == FaultKind::kAlloc ? ERROR_NOT_ENOUGH_MEMORY : ERROR_IO_DEVICE;
#else
  return kind == FaultKind::kAlloc ? ENOMEM : EIO;
#endif
}

const char* FaultKindName(FaultKind kind) {
  const auto index = static_cast<int>(kind);
  return index < kFaultKindCount ? kKindNames[index] : "?";
}

bool FaultKindFromName(const char* name, FaultKind* kind) {
  for (int i = 0; i < kFaultKindCount; ++i) {
    if (std::strcmp(name, kKindNames[i]) == 0) {
      *kind = static_cast<FaultKind>(i);
      return true;
    }
  }
  return false;
}

bool ParseFaultPlan(const char* text, FaultPlan* plan) {
  char copy[128];
  if (text == nullptr || std::strlen(text) >= sizeof copy) {
    return false;
  }
  std::strcpy(copy, text);
  const char* parts[4] = {};
  int count = 0;
  for (char* part = copy; part != nullptr && count < 5; ++count) {
    if (count == 4) {
      return false;  // more parts than a plan has
    }
    parts[count] = part;
    char* colon = std::strchr(part, ':');
    if (colon != nullptr) {
      *colon = 0;
    }
    part = colon != nullptr ? colon + 1 : nullptr;
  }
  FaultPlan read;
  if (count < 2 || !FaultKindFromName(parts[0], &read.kind) ||
      !CountFromText(parts[1], &read.nth)) {
    return false;
  }
  int next = 2;
  if (next < count && std::strcmp(parts[next], "lasting") != 0) {
    if (!ErrorFromText(parts[next], &read.error)) {
      return false;
    }
    ++next;
  }
  if (next < count) {
    if (std::strcmp(parts[next], "lasting") != 0) {
      return false;
    }
    read.lasting = true;
    ++next;
  }
  if (next != count) {
    return false;
  }
  *plan = read;
  return true;
}

#ifdef ZUZ_FAULT_SEAM

namespace {

struct FaultSeamState {
  FaultPlan plan;
  uint32_t calls[kFaultKindCount] = {};
  uint32_t fired = 0;
};

FaultSeamState& FaultSeam() {
  static FaultSeamState state;
  return state;
}

}  // namespace

namespace fault_detail {

bool gPlanSet = false;

bool Step(FaultKind kind, int* error) {
  FaultSeamState& s = FaultSeam();
  const auto index = static_cast<int>(kind);
  const uint32_t call = ++s.calls[index];
  const FaultPlan& plan = s.plan;
  if (plan.kind != kind || plan.nth == 0 || call < plan.nth || (call > plan.nth && !plan.lasting)) {
    return false;
  }
  ++s.fired;
  *error = plan.error != 0 ? plan.error : FaultDefaultError(kind);
  return true;
}

}  // namespace fault_detail

void SetFaultPlan(const FaultPlan& plan) {
  FaultSeamState& s = FaultSeam();
  s = FaultSeamState{};
  s.plan = plan;
  fault_detail::gPlanSet = true;
}

void ClearFaultPlan() {
  fault_detail::gPlanSet = false;
  FaultSeam() = FaultSeamState{};
}

uint32_t FaultCalls(FaultKind kind) {
  const auto index = static_cast<int>(kind);
  return index < kFaultKindCount ? FaultSeam().calls[index] : 0;
}

uint32_t FaultsFired() {
  return FaultSeam().fired;
}

#endif
