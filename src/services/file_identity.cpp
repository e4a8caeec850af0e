#include "services/file_identity.h"

#include <cstring>
#include <string>

#include "services/full_path.h"

bool NamesOneFile(const char* first, const char* second) {
  FileIdentity a;
  FileIdentity b;
  const bool firstExists = GetFileIdentity(first, &a);
  const bool secondExists = GetFileIdentity(second, &b);
  if (firstExists || secondExists) {
    return firstExists && secondExists && a == b;
  }
  // Neither exists yet: the two would become one file when they are one name in one folder.
  // Where both folders exist they are compared as files are (so "../x" from a folder and
  // its full path agree, links and climbs included), the names by text; otherwise the full
  // paths by text. A name without a full form (empty, too long) is compared as given.
  char fullFirst[kPathBufferSize];
  char fullSecond[kPathBufferSize];
  const char* textFirst = MakeFullPath(first, fullFirst) ? fullFirst : first;
  const char* textSecond = MakeFullPath(second, fullSecond) ? fullSecond : second;
  const char* nameFirst = std::strrchr(textFirst, kPathSeparator);
  const char* nameSecond = std::strrchr(textSecond, kPathSeparator);
  if (nameFirst != nullptr && nameSecond != nullptr) {
    const std::string folderFirst(textFirst, static_cast<size_t>(nameFirst - textFirst) + 1);
    const std::string folderSecond(textSecond, static_cast<size_t>(nameSecond - textSecond) + 1);
    if (GetFileIdentity(folderFirst.c_str(), &a) && GetFileIdentity(folderSecond.c_str(), &b)) {
      return a == b && SameFullPathText(nameFirst + 1, nameSecond + 1);
    }
  }
  return SameFullPathText(textFirst, textSecond);
}
