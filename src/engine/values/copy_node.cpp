// Copies of entries and whole directories, also between two open databases, built on the
// public operations.
#include <cstring>

#include "engine/engine_state.h"
#include "engine/progress_hooks.h"
#include "engine/read/node_format.h"

int16_t LocalCopyNode(EngineId source, EngineId destination, bool showProgress,
                      ProgressHandle progress) {
  EngineId a = 0;
  EngineId b = 0;
  LocalGetNewId(&a);
  LocalGetNewId(&b);
  int16_t result = 0;
  if (a != 0 && b != 0) {
    LocalSetPtr(source, a);
    LocalSetPtr(destination, b);
    uint8_t key[80];
    int32_t length = 0;
    while (LocalNext(a, key, Engine().copyValue, &length)) {
      if (showProgress && !CallProgressStep(progress, 0)) {
        result = 1;
        break;
      }
      if (length > 0 || Engine().copyValue[0] != kKindOpener) {
        LocalPut(b, key, Engine().copyValue, &length);
        continue;
      }
      // The directory is made empty in the destination, then filled from inside.
      key[key[0] + 1] = 0;
      key[0] = static_cast<uint8_t>(key[0] + 1);
      const int32_t none = 0;
      LocalPut(b, key, Engine().copyValue, &none);
      // A stop inside the directory stops the whole copy: going on would report as complete
      // a copy that lacks the rest of that directory.
      if (LocalCopyNode(a, b, showProgress, progress) != 0) {
        result = 1;
        break;
      }
    }
  }
  LocalFreeId(a);
  LocalFreeId(b);
  return result;
}

bool LocalMakeCopy(EngineId sourceId, const uint8_t* sourcePath, EngineId destinationId,
                   const uint8_t* destinationPath, bool deleteIfMissing) {
  int32_t length = 0;
  if (LocalGet(sourceId, sourcePath, Engine().copyValue, &length)) {
    if (length == 0 && Engine().copyValue[0] == kKindOpener) {
      EngineId a = 0;
      EngineId b = 0;
      LocalGetNewId(&a);
      LocalGetNewId(&b);
      bool completed = false;
      if (a != 0 && b != 0) {
        LocalSetPtr(sourceId, a);
        LocalPutPtr(destinationId, destinationPath, b);
        // A destination the engine refuses (a key it cannot hold, a file it may not change)
        // leaves b unbound: there is nothing to copy into, and nothing was cancelled.
        completed = LocalGetFilePtr(b) == nullptr || LocalCopyNode(a, b, false, nullptr) == 0;
      }
      LocalFreeId(a);
      LocalFreeId(b);
      return completed;
    }
    LocalPut(destinationId, destinationPath, Engine().copyValue, &length);
    return true;
  }
  if (deleteIfMissing) {
    (void)LocalDelete(destinationId, destinationPath);  // a destination already absent is as asked
  } else {
    LocalPut(destinationId, destinationPath, nullptr, nullptr);
  }
  return true;
}
