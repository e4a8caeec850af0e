#include "fake_payload_files.h"

namespace {

FakePayloadWorld* installedWorld = nullptr;  // the hooks without a context reach it

// Byte 0 holds the length and the text starts at byte 1, so 3 'A' 'B' 'C' gives "ABC".
std::string NameOf(const FileSpec* spec) {
  return std::string(reinterpret_cast<const char*>(spec->name + 1), spec->name[0]);
}

FakePayloadWorld* WorldOf(void* context) {
  return static_cast<FakePayloadWorld*>(context);
}

OSErr FakeCreate(void* context, const FileSpec* spec, int16_t) {
  FakePayloadWorld* world = WorldOf(context);
  const std::string name = NameOf(spec);
  if (name == world->failCreateOf) {
    return kErrLocked;
  }
  world->files[name].clear();
  return kNoErr;
}

OSErr FakeOpen(void* context, FileSpec* spec, OSHandle* handle, uint8_t) {
  FakePayloadWorld* world = WorldOf(context);
  const std::string name = NameOf(spec);
  if (world->files.count(name) == 0) {
    return kErrNotFound;
  }
  world->handles.push_back(name);
  *handle = static_cast<OSHandle>(world->handles.size());
  return kNoErr;
}

OSErr FakeWrite(void* context, OSHandle handle, const void* buffer, int32_t count, int64_t) {
  FakePayloadWorld* world = WorldOf(context);
  const std::string& name = world->handles.at(static_cast<size_t>(handle - 1));
  ++world->writes;
  world->largestWrite = count > world->largestWrite ? count : world->largestWrite;
  if (name == world->failWriteOf) {
    if (world->goodWritesBeforeFailure == 0) {
      return kErrEndOfFile;
    }
    --world->goodWritesBeforeFailure;
  }
  const auto* bytes = static_cast<const uint8_t*>(buffer);
  auto& file = world->files[name];
  file.insert(file.end(), bytes, bytes + count);
  return kNoErr;
}

OSErr FakeClose(void*, OSHandle) {
  return kNoErr;
}

OSErr FakeRemove(void* context, const FileSpec* spec) {
  FakePayloadWorld* world = WorldOf(context);
  const std::string name = NameOf(spec);
  world->removed.push_back(name);
  world->files.erase(name);
  return kNoErr;
}

bool FakeFindPayload(int16_t resource, PayloadBytes* payload) {
  auto found = installedWorld->payloads.find(resource);
  if (found == installedWorld->payloads.end()) {
    return false;
  }
  payload->bytes = found->second.data();
  payload->size = static_cast<uint32_t>(found->second.size());
  return true;
}

void FakeSetPhase(int16_t phase) {
  installedWorld->phases.push_back(phase);
}

void FakeProgress(int16_t kind, int32_t step) {
  if (kind == kBuildProgressRuntime) {
    installedWorld->progressSteps.push_back(step);
  }
}

bool FakeCancel() {
  return installedWorld->cancelAfterWrites >= 0 &&
         installedWorld->writes >= installedWorld->cancelAfterWrites;
}

}  // namespace

void UseFakePayloadWorld(FakePayloadWorld* current) {
  installedWorld = current;
}

RuntimeWriterSetup FakeWriterSetup(const RuntimeStampValues* values, FileSpec* folder) {
  RuntimeWriterSetup setup;
  setup.values = values;
  setup.folderSpec = folder;
  installedWorld->fileOps = {installedWorld, FakeCreate, FakeOpen,
                             FakeWrite,      FakeClose,  FakeRemove};
  setup.files = &installedWorld->fileOps;
  setup.findPayload = FakeFindPayload;
  setup.setPhase = FakeSetPhase;
  setup.setBuildProgress = FakeProgress;
  setup.cancelRequested = FakeCancel;
  return setup;
}
