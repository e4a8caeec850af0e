// The scripts of vormtool apply: one engine operation a line, run on an open database.
//
//   # a comment; blank lines are ignored
//   put PATH VALUE        LocalPut with an explicit length
//   bigput PATH VALUE     LocalBigPut with the builder's request (global block, try single,
//                         chunks forced, exact size), through the owner id with the whole path
//   delete PATH           LocalDelete
//   mkdir PATH            LocalPutPtr
//   squeeze               LocalSqueeze
//   compress              LocalCompress
//
// PATH and VALUE as key_path_syntax.h reads them; a quoted text may hold blanks.
#pragma once

#include <string>
#include <string_view>

#include "engine/vorm.h"

struct ScriptOutcome {
  int line = 0;            // the line that stopped the run, 0 when every line ran
  std::string error;       // why it stopped
  bool malformed = false;  // the line could not be read (else the database refused it)
};

// Runs the lines in order and stops at the first malformed line or failed operation.
ScriptOutcome RunScript(EngineId owner, std::string_view script);
