#include "shell/headless/headless_paths.h"

#include <new>

#include "services/full_path.h"

namespace {

// Room for the paths of flags beyond the positional paths: --log's, and one spare for the
// next flag that takes a path.
constexpr int32_t kFlagPaths = 2;

}  // namespace

FullHeadlessPaths::~FullHeadlessPaths() {
  delete[] room_;
}

void FullHeadlessPaths::MakeFull(const char** path) {
  if (*path == nullptr || used_ >= capacity_) {
    return;
  }
  char* full = room_[used_];
  if (MakeFullPath(*path, full)) {
    *path = full;
    ++used_;
  }
}

bool FullHeadlessPaths::Make(HeadlessArguments* arguments) {
  delete[] room_;
  used_ = 0;
  capacity_ = arguments->pathCount + kFlagPaths;
  room_ = new (std::nothrow) char[capacity_][kPathBufferSize];
  if (room_ == nullptr) {
    capacity_ = 0;
    return false;
  }
  for (int32_t i = 0; i < arguments->pathCount; ++i) {
    MakeFull(&arguments->paths[i]);
  }
  // Every flag that takes a path has its line here.
  MakeFull(&arguments->logPath);
  MakeFull(&arguments->reportPath);
  return true;
}
