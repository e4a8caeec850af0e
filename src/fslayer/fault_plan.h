// The fault plan: a test-only seam under the platform calls of the file layer, the folder
// operations and the memory blocks. A plan names one kind of call, the Nth such call from the
// moment the plan is set, and the platform error it fails with; that call (or, for a lasting
// plan, it and every later call of its kind) then fails at the platform as a real failure
// would: the platform's error number is set (errno natively, the thread's last error on
// Windows) and the caller's own mapping of errors to result codes runs. A plan with N 0 fails
// nothing and only counts, which is how a sweep learns how many calls of each kind a clean
// run makes.
//
// The seam exists where ZUZ_FAULT_SEAM is defined: the tool's own builds. The runtime
// payloads compile the same sources without it, so that FaultDue is a constant false there
// and nothing of the plan is in them. Without a plan FaultDue costs one load and one branch
// before a platform call.
//
// Every platform call that opens, makes, changes, moves or removes a file or folder, or moves
// bytes, asks FaultDue first with its kind; the queries (a search, a length, a position) do
// not. A new way of moving bytes (a ranged copy, a gathered write) asks with the kind it
// stands in for, and a mapped read, should one come, is not used while a plan is set, since
// the plan cannot fail it.
//
// Nothing in the tool sets a plan: tests call SetFaultPlan, and the test-only program
// zuzararur-faults (tests/faults) reads one from its environment for whole-program sweeps.
#pragma once

#include <cstdint>

// Every kind of platform call the plan can fail; a new kind of call gets its own entry.
enum class FaultKind : uint8_t {
  kOpen,        // opening an existing file
  kCreate,      // creating a file empty
  kDelete,      // deleting a file
  kRename,      // moving a file to a new name
  kRead,        // reading, at the current position or at a given one
  kWrite,       // writing, at the current position or at a given one
  kSetLength,   // cutting or extending a file
  kFlush,       // forcing a file's buffers to the medium
  kClose,       // closing a file
  kMakeFolder,  // making a folder
  kAlloc,       // allocating or growing memory
};
inline constexpr int kFaultKindCount = 11;

struct FaultPlan {
  FaultKind kind = FaultKind::kOpen;
  uint32_t nth = 0;      // 1 fails the first call of the kind; 0 fails none (count only)
  int error = 0;         // the platform's error number; 0 gives FaultDefaultError(kind)
  bool lasting = false;  // every call from the Nth on fails, not only the Nth
};

// EIO natively and ERROR_IO_DEVICE on Windows for every kind; ENOMEM for allocations.
int FaultDefaultError(FaultKind kind);
// The kind's name in a plan's text ("open", "write", ..., "alloc"), and back.
const char* FaultKindName(FaultKind kind);
[[nodiscard]] bool FaultKindFromName(const char* name, FaultKind* kind);
// Reads a plan written as KIND:N[:ERROR][:lasting], ERROR a number or one of the names
// EIO, ENOSPC, ENOMEM, EACCES, EROFS, EDQUOT (natively) or DISK_FULL, HANDLE_DISK_FULL,
// IO_DEVICE, CRC, ACCESS_DENIED, WRITE_PROTECT, NOT_ENOUGH_MEMORY (Windows' ERROR_ names).
// False for any other text.
[[nodiscard]] bool ParseFaultPlan(const char* text, FaultPlan* plan);

#ifdef ZUZ_FAULT_SEAM

// Sets the plan and starts its counts anew; replaces any plan set before.
void SetFaultPlan(const FaultPlan& plan);
// No plan: nothing fails and nothing is counted.
void ClearFaultPlan();
// Calls of `kind` made since the plan was set (the failed ones included).
uint32_t FaultCalls(FaultKind kind);
// Calls the plan has failed since it was set.
uint32_t FaultsFired();

namespace fault_detail {
extern bool gPlanSet;
[[nodiscard]] bool Step(FaultKind kind, int* error);
}  // namespace fault_detail

// True when this call of `kind` is to fail; *error then receives the platform error.
[[nodiscard]] inline bool FaultDue(FaultKind kind, int* error) {
  return fault_detail::gPlanSet && fault_detail::Step(kind, error);
}

#else

[[nodiscard]] inline constexpr bool FaultDue(FaultKind, int*) {
  return false;
}

#endif
