// The headless program's flags as a user meets them: help and version on standard output
// with status 0, an unknown flag as a failed start with the usage on standard error.
#include <filesystem>
#include <string>

#include "common/app_test_env.h"
#include "headless_run.h"

class HeadlessFlags : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    program_ = Dir() / "tool" / "zuzararur";
    std::filesystem::copy_file(ZUZ_PROGRAM_PATH, program_);
  }

  HeadlessRun Run(const std::vector<std::string>& arguments) {
    return RunHeadless(program_, arguments, Dir() / "stderr.txt");
  }

  std::filesystem::path program_;
};

TEST_F(HeadlessFlags, HelpGoesToStandardOutputWithTheFlagsAndExitCodes) {
  for (const char* flag : {"--help", "-h"}) {
    const HeadlessRun run = Run({flag});
    EXPECT_EQ(run.status, 0) << flag << run.err;
    EXPECT_EQ(run.err, "") << flag;
    EXPECT_EQ(run.out.rfind("usage: zuzararur", 0), 0u) << run.out;
    for (const char* part : {"--version", "--help", "  0 ", "  1 ", "  2 ", "  130 "}) {
      EXPECT_NE(run.out.find(part), std::string::npos) << flag << ": no " << part;
    }
  }
  // Asked for help, the program starts nothing: a database given with it is not looked at.
  const HeadlessRun run = Run({"--help", DataPath("Missing.qb5")});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
}

TEST_F(HeadlessFlags, VersionIsOneLineOfNameAndProjectVersion) {
  const HeadlessRun run = Run({"--version"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, std::string("zuzararur ") + ZUZ_VERSION + "\n");
  EXPECT_EQ(run.err, "");
}

// An unknown flag refuses the start even beside --help, is named, and the usage goes where
// a pipeline's log catches it; nothing is described and no log is started.
TEST_F(HeadlessFlags, AnUnknownFlagIsAFailedStartWithTheUsageOnStandardError) {
  const std::string a = MakeDatabase("A.qb5");
  const struct {
    std::vector<std::string> arguments;
    const char* named;
  } cases[] = {{{"--bogus", a}, "\"--bogus\""},
               {{a, "--help", "--halp"}, "\"--halp\""},
               {{"--version", "--Help"}, "\"--Help\""}};
  for (const auto& c : cases) {
    const HeadlessRun run = Run(c.arguments);
    EXPECT_EQ(run.status, 2) << c.named;
    EXPECT_EQ(run.out, "") << c.named;
    EXPECT_NE(run.err.find(c.named), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("usage: zuzararur"), std::string::npos) << run.err;
  }
  EXPECT_FALSE(std::filesystem::exists(Dir() / "tool" / "Error Log.txt"));
}

// After "--" a path may begin with dashes; a single dash other than -h is a path too.
TEST_F(HeadlessFlags, PathsAfterTheEndOfFlagsAreTakenAsGiven) {
  const std::string a = MakeDatabase("A.qb5");
  const std::string dashed = MakeDatabase("--odd.qb5");
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(Dir() / "data");
  HeadlessRun run = Run({a, "--", "--odd.qb5"});
  std::filesystem::current_path(before);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("File 2: " + dashed), std::string::npos) << run.out;
  run = Run({"-x.qb5"});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("\"-x.qb5\" cannot be used"), std::string::npos) << run.err;
}

// A misspelt key is a warning on standard error and the build goes on; with --strict the
// same file is a failed start and nothing is created.
TEST_F(HeadlessFlags, OptionsWarningsGoToStandardErrorAndStrictRefusesTheStart) {
  const std::string a = MakeDatabase("A.qb5");
  std::filesystem::create_directories(DataPath("out"));
  const std::string options = WriteData(
      "opts.txt", "Version=1\r\nSolution Location=" + DataPath("out") + "\r\nKiosk Mod=1\r\n");
  const std::string warning =
      "Warning: " + options + ": line 3: unknown key 'Kiosk Mod' (did you mean 'Kiosk Mode'?)\n";
  HeadlessRun run = Run({"--strict", a, options});
  EXPECT_EQ(run.status, 2) << run.err;
  EXPECT_NE(run.err.find(warning), std::string::npos) << run.err;
  EXPECT_EQ(run.out, "") << "a refused start describes nothing";

  WriteData("opts.txt",
            "Version=1\r\nSolution Location=" + DataPath("out") + "\r\nKiosk Mod=1\r\nAuto=1\r\n");
  run = Run({a, "--strict", options});
  EXPECT_EQ(run.status, 2) << run.err;
  EXPECT_TRUE(std::filesystem::is_empty(DataPath("out")));
  run = Run({a, options});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find(warning), std::string::npos) << run.err;
  EXPECT_TRUE(std::filesystem::exists(DataPath("out") + "/A Solution Folder"));
}

// A built solution's folder is the one line on standard output, after the "1-" rule when
// the plain name is taken; progress stays on standard error; a refused start prints nothing.
TEST_F(HeadlessFlags, ABuildEndsWithTheSolutionFolderAloneOnStandardOutput) {
  const std::string a = MakeDatabase("A.qb5");
  std::filesystem::create_directories(DataPath("out"));
  const std::string options =
      WriteData("opts.txt", "Solution Location=" + DataPath("out") + "\r\nAuto=1\r\n");
  HeadlessRun run = Run({a, options});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, DataPath("out") + "/A Solution Folder\n");
  EXPECT_NE(run.err.find("Creating solution folder..."), std::string::npos) << run.err;
  run = Run({a, options});
  EXPECT_EQ(run.out, DataPath("out") + "/1-A Solution Folder\n") << run.err;
  EXPECT_TRUE(std::filesystem::is_directory(DataPath("out") + "/1-A Solution Folder"));

  const std::string plain = WriteData("plain", "");
  WriteData("opts.txt", "Solution Location=" + plain + "\r\nAuto=1\r\n");
  run = Run({a, options});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
}

// --log puts the log where asked (a relative path is the current directory's) and the
// tool's folder gets none; a quiet run adds no line about it; a log that cannot be made is
// said to be missing.
TEST_F(HeadlessFlags, TheLogGoesWhereLogSays) {
  const std::string a = MakeDatabase("A.qb5");
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(Dir() / "data");
  HeadlessRun run = Run({"--log", "ci.log", a});
  std::filesystem::current_path(before);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(ReadWholeFile(DataPath("ci.log")).find("Error Log Started."), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(Dir() / "tool" / "Error Log.txt"));
  EXPECT_EQ(run.err.find("error log"), std::string::npos) << run.err;

  run = Run({"--log=" + DataPath("none/ci.log"), a});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("the error log cannot be made at \"" + DataPath("none/ci.log")),
            std::string::npos)
      << run.err;
  run = Run({a, "--log"});
  EXPECT_EQ(run.status, 2) << "--log without its file";
}
