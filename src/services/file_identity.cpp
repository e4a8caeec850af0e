#include "services/file_identity.h"

#include "services/full_path.h"

bool NamesOneFile(const char* first, const char* second) {
  FileIdentity a;
  FileIdentity b;
  const bool firstExists = GetFileIdentity(first, &a);
  const bool secondExists = GetFileIdentity(second, &b);
  if (firstExists || secondExists) {
    return firstExists && secondExists && a == b;
  }
  // Neither exists yet: the two would become one file when they are one full path. A name
  // without a full form (empty, too long) is compared as given.
  char fullFirst[kPathBufferSize];
  char fullSecond[kPathBufferSize];
  const char* textFirst = MakeFullPath(first, fullFirst) ? fullFirst : first;
  const char* textSecond = MakeFullPath(second, fullSecond) ? fullSecond : second;
  return SameFullPathText(textFirst, textSecond);
}
