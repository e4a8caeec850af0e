// The report's texts for what the engine and the options record hold: counted names in the
// Windows character set, key paths in vormtool's PATH syntax, script ids in hex. Apart from
// the gathering (build_report.cpp), which turns what the builder tells it into these texts,
// so that the report's JSON and the dry run's plan name keys and names one way.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "builder/driver/build_observer.h"

// Text of the engine's character set as the report's (the Windows character set's bytes).
std::string EngineText(const uint8_t* counted);
// A counted text already in the Windows character set.
std::string WindowsText(const uint8_t* counted);
// The bytes of an observed value (engine character set) as the report's text; none when the
// reference has no such value.
std::optional<std::string> EngineBytes(const ObservedBytes& value);
// A counted key path in vormtool's PATH syntax: 32,5,x0a01,"NAME".
std::string KeyPathText(const uint8_t* keyPath);
// A script id of the options record (its length byte, then its bytes) as x and hex digits;
// empty for none. The options file names the script, the record keeps its id.
std::string ScriptIdText(const uint8_t* id);
