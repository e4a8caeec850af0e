// Database files for tests, made with the project's own engine (which the caller has
// started): a new file whose header names a chosen version text, holding scripts where a
// primary file keeps them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Starts the engine's cache and `ids` engine ids, as start-up does; false when a part did not
// start. StopTestEngine stops them again.
bool StartTestEngine(int16_t ids);
void StopTestEngine();

struct TestScript {
  std::string id;  // the id's component bytes (1 to 5 of them)
  std::string name;
};

// Makes `name` in `folder` (ending with the path separator) with the version text `version`
// (its first 7 characters take the place of the 7 a new file names), holding `scripts` in
// the primary file's script directories [17, 3] and [17, 5]. Gives "" or what failed.
std::string MakeTestDatabase(const std::string& folder, const std::string& name,
                             const std::string& version = "Pro 5.0",
                             const std::vector<TestScript>& scripts = {});
