// The paths of the headless command line, made full where the platform's intake needs it.
// The Windows intake reads each argument the way the Windows program reads its command-line
// text, cut where a drive letter and ":" or two backslashes begin a path, so a relative path
// ("Sales.qb5", "..\opts.txt") would give it nothing: there, before the intake, every path is
// made a full path, the positional ones and the value of each flag that takes a path. A
// refused path is then named in its full form. Natively the intake takes each argument as
// one path, makes it full itself and names a refused one as it was typed: nothing is done.
#pragma once

#include "fslayer/file_specs.h"
#include "shell/headless/headless_arguments.h"

// This platform's answer (headless_paths_*.cpp).
[[nodiscard]] bool HeadlessPathsMustBeFull();

// Holds the full paths for as long as the parsed arguments are used.
class FullHeadlessPaths {
 public:
  FullHeadlessPaths() = default;
  FullHeadlessPaths(const FullHeadlessPaths&) = delete;
  FullHeadlessPaths& operator=(const FullHeadlessPaths&) = delete;
  ~FullHeadlessPaths();

  // Points every path of `arguments` (its paths and the flags' paths) at its full form. A
  // path that has none (empty, or too long for one) stays as given, for the intake to refuse
  // with its reason. False only when there is no memory for them.
  [[nodiscard]] bool Make(HeadlessArguments* arguments);

 private:
  void MakeFull(const char** path);

  char (*room_)[kPathBufferSize] = nullptr;
  int32_t capacity_ = 0;
  int32_t used_ = 0;
};
