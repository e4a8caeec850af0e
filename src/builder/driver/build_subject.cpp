#include "builder/driver/build_subject.h"

#include <cstdio>
#include <cstring>

#include "builder/driver/build_state.h"
#include "fslayer/char_tables.h"
#include "fslayer/system_failure.h"
#include "solution/file_list.h"

void SetBuildSubjectEntry(int32_t index, bool copy) {
  const SolutionFileEntry& entry = LockEntries()[index];
  char name[256];
  OSToWindowsChars(entry.name + 1, name, entry.name[0]);
  name[entry.name[0]] = 0;
  char subject[sizeof Build().subject];
  if (copy) {
    std::snprintf(subject, sizeof subject, "the copy of %s", name);
  } else {
    std::snprintf(subject, sizeof subject, "%.*s%s",
                  static_cast<int>(strnlen(entry.directory, sizeof entry.directory)),
                  entry.directory, name);
  }
  UnlockEntries();
  SetBuildSubject(subject);
}

void SetBuildSubject(const char* name) {
  OSClearLastFailure();
  char* subject = Build().subject;
  const size_t length = name == nullptr ? 0 : strnlen(name, sizeof Build().subject - 1);
  if (length > 0) {
    std::memcpy(subject, name, length);
  }
  subject[length] = 0;
}

const char* BuildSubject() {
  return Build().subject;
}
