/*
 * Derives the four forms of a solution file's name, each from the one before or from the bare
 * name.
 */
#include "builder/update/reference_names.h"

#include <cstring>

#include "solution/file_list.h"
#include "solution/naming_rule.h"

void GetReferenceNames(int32_t index, ReferenceNames* names) {
  std::memset(names, 0, sizeof *names);
  OSCopyStr(LockEntries()[index].name, names->full);
  UnlockEntries();
  OSCopyStr(names->full, names->bare);
  StripExtension(names->bare, true);
  OSCopyStr(names->bare, names->bareWithQB5);
  Str255 qb5;
  OSSetStr(qb5, ".qb5");
  // The suffix takes four bytes, so a bare name fits up to 251.
  if (names->bareWithQB5[0] + qb5[0] <= 255) {
    OSConcatStr(names->bareWithQB5, names->bareWithQB5, qb5);
  }
  OutputFileName(names->bare, index, true, names->output);
}
