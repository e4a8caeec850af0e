// The headless command line's paths made full, as the Windows console program needs them
// before its intake: every positional path and the value of each flag that takes a path,
// whichever way the flag is written; flags stay as they are, and a path that has no full
// form is left for the intake to refuse.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "shell/headless/headless_arguments.h"
#include "shell/headless/headless_paths.h"

namespace {

namespace fs = std::filesystem;

std::string Full(const fs::path& relative) {
  return (fs::current_path() / relative).string();
}

struct Parsed {
  explicit Parsed(std::vector<std::string> given) : texts(std::move(given)) {
    for (const std::string& t : texts) {
      pointers.push_back(t.c_str());
    }
    paths.resize(texts.size() + 1);
    ParseHeadlessArguments(static_cast<int32_t>(pointers.size()), pointers.data(), paths.data(),
                           &arguments);
  }
  std::vector<std::string> Paths() const {
    return std::vector<std::string>(arguments.paths, arguments.paths + arguments.pathCount);
  }

  std::vector<std::string> texts;
  std::vector<const char*> pointers;
  std::vector<const char*> paths;
  HeadlessArguments arguments;
};

TEST(FullHeadlessPaths, EveryPathAndEveryFlagsPathBecomesFull) {
  const std::string inSub = (fs::path("sub") / "ci.log").string();
  const std::string absolute = Full("elsewhere.qb5");
  const struct {
    std::vector<std::string> arguments;
    std::vector<std::string> paths;
    std::string log;     // "" for none
    std::string report;  // "" for none
  } cases[] = {
      {{"Sales.qb5", "--log", "ci.log", "--strict", "opts.txt"},
       {Full("Sales.qb5"), Full("opts.txt")},
       Full("ci.log"),
       ""},
      {{"--log=" + inSub, absolute, "--report", "r.json"}, {absolute}, Full(inSub), Full("r.json")},
      {{"--report=" + inSub, "--dry-run", "Sales.qb5"}, {Full("Sales.qb5")}, "", Full(inSub)},
      {{"-x.qb5", "--", "--odd.qb5"}, {Full("-x.qb5"), Full("--odd.qb5")}, "", ""},
      // The empty argument has no full form: the intake refuses it as missing.
      {{"", "Sales.qb5"}, {"", Full("Sales.qb5")}, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments[0]);
    Parsed parsed(c.arguments);
    FullHeadlessPaths full;
    ASSERT_TRUE(full.Make(&parsed.arguments));
    EXPECT_EQ(parsed.Paths(), c.paths);
    EXPECT_EQ(parsed.arguments.logPath != nullptr ? parsed.arguments.logPath : "", c.log);
    EXPECT_EQ(parsed.arguments.reportPath != nullptr ? parsed.arguments.reportPath : "", c.report);
    EXPECT_EQ(parsed.arguments.request, HeadlessRequest::kRun);
  }
}

}  // namespace
