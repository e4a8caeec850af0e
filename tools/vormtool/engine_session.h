// What the writing and checking verbs share: starting and stopping the engine around one
// database file, and naming a file that may not exist yet.
#pragma once

#include <string>

#include "engine/vorm.h"

// Starts the file layer, the cache and an id table of `ids` ids. False with a message.
bool StartEngine(const char* verb, int16_t ids = 8);
// Closes whatever is still open and stops everything StartEngine started.
void StopEngine();
// A file spec for a path whose file need not exist: the directory part (with its separator,
// or empty for the current directory) and the name in the engine character set.
bool SpecForPath(const char* path, FileSpec* spec);
// Opens the database at `path` (kOpenReadWrite or kOpenReadOnly) with a new id. On failure
// prints "vormtool VERB: PATH: code (meaning)" and gives false; the id is freed.
bool OpenDatabase(const char* verb, const char* path, uint8_t mode, FileSpec* spec,
                  OpenFileRecord* record, EngineId* id);
// "code (meaning)" for a result code.
std::string DescribeCode(int code);
