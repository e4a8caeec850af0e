// In-memory stand-ins for the writer's file operations and payloads, so that tests can see
// every byte written and make any one operation fail.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "builder/runtime/runtime_writer.h"

struct FakePayloadWorld {
  std::map<std::string, std::vector<uint8_t>> files;  // by name, engine character set
  std::map<int16_t, std::vector<uint8_t>> payloads;   // by resource number
  std::vector<std::string> handles;                   // handle - 1 indexes the name
  std::vector<int16_t> phases;
  std::vector<int32_t> progressSteps;
  std::string failCreateOf;         // a name whose create fails with -45
  std::string failWriteOf;          // a name whose writes fail
  int goodWritesBeforeFailure = 0;  // writes of failWriteOf that succeed before they fail
  int cancelAfterWrites = -1;       // the cancel check answers yes after that many writes
  int writes = 0;
  int32_t largestWrite = 0;
  std::vector<std::string> removed;
  // The file operations of FakeWriterSetup, with this world as their context.
  PayloadFileOps fileOps;
};

// Installs `world` as the one the hooks below reach; tests create one per case.
void UseFakePayloadWorld(FakePayloadWorld* world);

// A setup whose hooks all reach the current fake world: the file operations through their
// context, the others through UseFakePayloadWorld.
RuntimeWriterSetup FakeWriterSetup(const RuntimeStampValues* values, FileSpec* folder);
