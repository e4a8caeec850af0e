#include "builder/runtime/runtime_writer.h"

#include <cstring>

#include "fslayer/char_tables.h"
#include "resources/resource.h"

namespace {

constexpr int32_t kCarriedBytes = kLongestMarkerSlot - 1;
constexpr int32_t kWindowSize = kPayloadChunkSize + kCarriedBytes;

bool IsCancelled(const RuntimeWriterSetup* setup) {
  return setup->cancelRequested != nullptr && setup->cancelRequested();
}

bool LookUpPayload(const RuntimeWriterSetup* setup, int16_t resource, PayloadBytes* payload) {
  *payload = PayloadBytes{};
  return setup->findPayload != nullptr ? setup->findPayload(resource, payload)
                                       : FindPayloadBytes(resource, payload);
}

void AppendText(uint8_t* counted, const char* text) {
  const size_t length = std::strlen(text);
  std::memcpy(counted + 1 + counted[0], text, length);
  counted[0] = static_cast<uint8_t>(counted[0] + length);
}

OSErr CopyUnpatched(const RuntimeWriterSetup* setup, const PayloadBytes& payload, OSHandle file) {
  for (uint32_t done = 0; done < payload.size;) {
    const uint32_t left = payload.size - done;
    const int32_t chunk = left < kPayloadChunkSize ? static_cast<int32_t>(left) : kPayloadChunkSize;
    if (setup->files->write(setup->files->context, file, payload.bytes + done, chunk, -1) !=
        kNoErr) {
      return kErrEndOfFile;
    }
    done += static_cast<uint32_t>(chunk);
    if (IsCancelled(setup)) {
      return kErrCancelled;
    }
  }
  return kNoErr;
}

// Patches, in the order of the marker table, every occurrence that starts before `emit`.
// `resume` holds per marker the payload offset where its search goes on; `base` is the payload
// offset of window[0]. Every slot that starts before `emit` lies inside the window unless the
// payload ends first, because the window holds kCarriedBytes beyond `emit` whenever the
// payload does.
void PatchWindow(uint8_t* window, int32_t held, int32_t emit, int64_t base, int64_t* resume,
                 const RuntimeStamps& stamps) {
  for (int index = 0; index < kRuntimeMarkerCount; ++index) {
    const MarkerStamp& stamp = stamps.marker[index];
    int64_t from = resume[index] > base ? resume[index] - base : 0;
    while (from < emit) {
      const uint8_t* found = FindMarker(window + from, window + held, &stamp.search);
      if (found == nullptr || found - window >= emit) {
        break;
      }
      const int64_t at = found - window;
      if (at + stamp.slotLength > held) {
        from = at + 1;  // the slot would run past the payload's end: left whole
        continue;
      }
      std::memcpy(window + at, stamp.value, static_cast<size_t>(stamp.slotLength));
      from = at + stamp.slotLength;
    }
    resume[index] = base + from;
  }
}

OSErr CopyPatched(const RuntimeWriterSetup* setup, const PayloadBytes& payload, OSHandle file) {
  RuntimeStamps stamps;
  BuildRuntimeStamps(setup->values, &stamps);
  uint8_t window[kWindowSize];
  int64_t resume[kRuntimeMarkerCount] = {};
  uint32_t taken = 0;  // payload bytes read into the window so far
  int32_t held = 0;    // bytes in the window, the carried ones first
  int64_t base = 0;
  while (held > 0 || taken < payload.size) {
    const uint32_t room = static_cast<uint32_t>(kWindowSize - held);
    const uint32_t left = payload.size - taken;
    const uint32_t take = left < room ? left : room;
    std::memcpy(window + held, payload.bytes + taken, take);
    taken += take;
    held += static_cast<int32_t>(take);

    const int32_t emit = held < kPayloadChunkSize ? held : kPayloadChunkSize;
    PatchWindow(window, held, emit, base, resume, stamps);
    if (setup->files->write(setup->files->context, file, window, emit, -1) != kNoErr) {
      return kErrEndOfFile;
    }
    if (IsCancelled(setup)) {
      return kErrCancelled;
    }
    std::memmove(window, window + emit, static_cast<size_t>(held - emit));
    held -= emit;
    base += emit;
  }
  return kNoErr;
}

OSErr StandardCreate(void*, const FileSpec* spec, int16_t type) {
  return OSCreate(spec, type);
}
OSErr StandardOpen(void*, FileSpec* spec, OSHandle* handle, uint8_t mode) {
  return OSOpen(spec, handle, mode);
}
OSErr StandardWrite(void*, OSHandle handle, const void* buffer, int32_t count, int64_t position) {
  return OSWrite(handle, buffer, count, position);
}
OSErr StandardClose(void*, OSHandle handle) {
  return OSClose(handle);
}
OSErr StandardRemove(void*, const FileSpec* spec) {
  return OSDelete(spec);
}

}  // namespace

const PayloadFileOps* StandardPayloadFileOps() {
  static const PayloadFileOps ops = {nullptr,       StandardCreate, StandardOpen,
                                     StandardWrite, StandardClose,  StandardRemove};
  return &ops;
}

void PayloadOutputName(const RuntimeStampValues* values, const PayloadEntry* entry,
                       uint8_t name[256]) {
  name[0] = 0;
  switch (entry->naming) {
    case PayloadNaming::kSolutionExecutable: {
      constexpr int kRoomForName = 255 - 4;
      const int length =
          values->solutionName[0] < kRoomForName ? values->solutionName[0] : kRoomForName;
      OSToWindowsChars(values->solutionName + 1, name + 1, length);
      name[0] = static_cast<uint8_t>(length);
      AppendText(name, ".EXE");
      break;
    }
    case PayloadNaming::kUserLibrary: {
      const int length = values->typedExtension[0] < 3 ? values->typedExtension[0] : 3;
      AppendText(name, "QB_");
      std::memcpy(name + 1 + name[0], values->typedExtension + 1, static_cast<size_t>(length));
      name[0] = static_cast<uint8_t>(name[0] + length);
      AppendText(name, ".DLL");
      break;
    }
    case PayloadNaming::kFixedName:
      AppendText(name, entry->fixedName);
      break;
  }
}

OSErr WritePayload(const RuntimeWriterSetup* setup, int16_t resource, OSHandle file) {
  if (setup->setBuildProgress != nullptr) {
    setup->setBuildProgress(kBuildProgressRuntime, resource);
  }
  PayloadBytes payload;
  if (!LookUpPayload(setup, resource, &payload) || payload.bytes == nullptr || payload.size == 0) {
    return kNoErr;
  }
  const PayloadEntry* entry = FindPayloadEntry(resource);
  if (entry != nullptr && entry->patchMarkers) {
    return CopyPatched(setup, payload, file);
  }
  return CopyUnpatched(setup, payload, file);
}

OSErr WritePayloadFile(const RuntimeWriterSetup* setup, FileSpec* spec, int16_t resource) {
  OSToEngineChars(spec->name + 1, spec->name + 1, spec->name[0]);
  OSErr result = setup->files->create(setup->files->context, spec, kCreateNormal);
  if (result != kNoErr) {
    return result;
  }
  OSHandle file = kInvalidHandle;
  result = setup->files->open(setup->files->context, spec, &file, kOpenReadWrite);
  if (result == kNoErr) {
    result = WritePayload(setup, resource, file);
    const OSErr closed = setup->files->close(setup->files->context, file);
    result = result != kNoErr ? result : closed;
  }
  if (result != kNoErr) {
    // What was written may be any part of the payload: nothing of it stays. A delete that
    // fails leaves the file, but the failure itself is still reported.
    setup->files->remove(setup->files->context, spec);
  }
  return result;
}

OSErr WriteRuntimeEngine(const RuntimeWriterSetup* setup) {
  OSErr result = kNoErr;
  for (int16_t resource = 1; resource <= kPayloadCount; ++resource) {
    const PayloadEntry* entry = FindPayloadEntry(resource);
    PayloadOutputName(setup->values, entry, setup->folderSpec->name);
    if (setup->setPhase != nullptr) {
      setup->setPhase(entry->phase);
    }
    result = WritePayloadFile(setup, setup->folderSpec, resource);
    if (result != kNoErr) {
      return result;
    }
  }
  return kNoErr;  // resource 31, the last, was written
}
