// The result a headless run prints (the built folder's path, the gathered solution, the
// version) is its answer to the caller: when standard output is full or closed, the run
// fails (status 1) and standard error says what was lost, and a built folder is kept.
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>
#include "common/app_test_env.h"

namespace fs = std::filesystem;

class StandardOutput : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    program_ = Dir() / "tool" / "zuzararur";
    fs::copy_file(ZUZ_PROGRAM_PATH, program_);
    database_ = MakeDatabase("A.qb5");
    fs::create_directories(Dir() / "out");
  }

  // Runs `arguments` through the shell with standard output sent as `redirection` says;
  // gives the exit status, and standard error in err_.
  int Run(const std::string& arguments, const std::string& redirection) {
    const fs::path errFile = Dir() / "stderr.txt";
    const std::string command = "'" + program_.string() + "' " + arguments + " " + redirection +
                                " 2>'" + errFile.string() + "'";
    const int status = std::system(command.c_str());
    err_ = ReadWholeFile(errFile);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  fs::path program_;
  std::string database_;
  std::string err_;
};

TEST_F(StandardOutput, AResultThatCannotBeWrittenFailsTheRunAndIsSaid) {
  const std::string options =
      WriteData("opts.txt", "Solution Location=" + (Dir() / "out").string() + "\r\nAuto=1\r\n");
  const struct {
    std::string arguments;
    const char* lost;
  } cases[] = {
      {"'" + database_ + "' '" + options + "'", "the solution folder's path"},
      {"'" + database_ + "'", "the solution's description"},
      {"--version", "the version"},
      {"--dry-run '" + database_ + "' '" + options + "'", "the dry run's plan"},
  };
  for (const auto& c : cases) {
    for (const char* redirection : {">/dev/full", ">&-"}) {
      const std::string line = c.arguments + " " + redirection;
      EXPECT_EQ(Run(c.arguments, redirection), 1) << line << "\n" << err_;
      EXPECT_NE(err_.find(std::string(c.lost) + " cannot be written to standard output: "),
                std::string::npos)
          << line << "\n"
          << err_;
    }
  }
  EXPECT_NE(err_.find("it is closed"), std::string::npos) << err_;
  // The folders of the two builds stay, and the message names them.
  EXPECT_TRUE(fs::is_directory(Dir() / "out" / "A Solution Folder"));
  EXPECT_TRUE(fs::is_directory(Dir() / "out" / "1-A Solution Folder"));

  // The report tells the same: the folder was built, the run failed, and why.
  const std::string report = DataPath("r.json");
  EXPECT_EQ(Run("--report '" + report + "' '" + database_ + "' '" + options + "'", ">/dev/full"),
            1);
  EXPECT_NE(err_.find("the folder was built and is kept: " + (Dir() / "out").string() +
                      "/2-A Solution Folder"),
            std::string::npos)
      << err_;
  const nlohmann::json json = nlohmann::json::parse(ReadWholeFile(report), nullptr, false);
  ASSERT_FALSE(json.is_discarded());
  EXPECT_EQ(json["result"]["outcome"], "built");
  EXPECT_EQ(json["result"]["exitCode"], 1);
  EXPECT_NE(json["result"]["message"].get<std::string>().find("cannot be written"),
            std::string::npos);
  // Written whole, the result is a success as ever.
  EXPECT_EQ(Run("--version", ">/dev/null"), 0) << err_;
}
