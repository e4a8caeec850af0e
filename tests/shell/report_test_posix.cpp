// The headless program's --report and --dry-run as a pipeline meets them: the report read
// with a JSON parser and held against what vormtool finds in the built files, the report of
// a failure, and a dry run that creates nothing, whose plan the real build then carries out
// and whose exit status says how far the start got.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include "common/app_test_env.h"
#include "headless_run.h"
#include "services/sha256.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

std::string Hex(const std::string& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  return out;
}

std::string Sha256Of(const fs::path& path) {
  uint8_t digest[kSha256Length];
  uint64_t size = 0;
  if (!Sha256OfFile(path.string().c_str(), digest, &size)) {
    return "";
  }
  char hex[kSha256HexSize];
  Sha256Hex(digest, hex);
  return hex;
}

// Every file and folder below `root` with its size and contents' digest, to show that a run
// changed nothing.
std::map<std::string, std::string> TreeOf(const fs::path& root) {
  std::map<std::string, std::string> tree;
  for (const auto& item : fs::recursive_directory_iterator(root)) {
    const std::string name = fs::relative(item.path(), root).string();
    tree[name] = item.is_regular_file() ? Sha256Of(item.path()) : "folder";
  }
  return tree;
}

}  // namespace

class HeadlessReport : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    program_ = Dir() / "tool" / "zuzararur";
    fs::copy_file(ZUZ_PROGRAM_PATH, program_);
    const HeadlessRun made = Vormtool({"sample", DataPath("sample")});
    ASSERT_EQ(made.status, 0) << made.err;
    fs::create_directories(DataPath("out"));
  }

  HeadlessRun Run(const std::vector<std::string>& arguments) {
    return RunHeadless(program_, arguments, Dir() / "stderr.txt");
  }

  HeadlessRun Vormtool(const std::vector<std::string>& arguments) {
    return RunHeadless(ZUZ_VORMTOOL_PATH, arguments, Dir() / "vormtool-stderr.txt");
  }

  std::string Sample(const std::string& name) { return DataPath("sample") + "/" + name; }

  // The sample with every change a build can make: a renamed file, a runtime with its own
  // extension, the design lock and kiosk mode.
  std::string SampleOptions(const std::string& extra = "") {
    return WriteData("opts.txt", "Primary File=" + Sample("Sales.qb5") +
                                     "\r\nSecondary File=" + Sample("Stock.qb5") +
                                     "\r\nSecondary File=" + Sample("Customers.qb5") +
                                     "\r\nRenamed File=Clients\r\nSolution Name=Sales "
                                     "Solution\r\nBinding Key=908172\r\nKiosk Mode=1\r\n"
                                     "Remove Access=1\r\nExtension=USR\r\nSolution Location=" +
                                     DataPath("out") + "\r\n" + extra);
  }

  json ReadReport(const std::string& path) {
    const json report = json::parse(ReadWholeFile(path), nullptr, false);
    EXPECT_FALSE(report.is_discarded()) << ReadWholeFile(path);
    return report;
  }

  fs::path program_;
};

// Every reference, record, input and output of the report is what the files hold; and the
// report only listens: the build writes the same bytes without it.
TEST_F(HeadlessReport, TheReportOfTheSampleIsWhatTheBuiltFilesHold) {
  const std::string options = SampleOptions("Auto=1\r\n");
  const std::string reportPath = DataPath("report.json");
  const HeadlessRun run = Run({"--report", reportPath, options});
  ASSERT_EQ(run.status, 0) << run.err;
  const json report = ReadReport(reportPath);
  EXPECT_EQ(report["tool"]["version"], ZUZ_VERSION);
  EXPECT_EQ(report["result"]["outcome"], "built");
  EXPECT_EQ(report["result"]["exitCode"], 0);
  const fs::path folder = report["folder"].get<std::string>();
  EXPECT_EQ(run.out, folder.string() + "\n");
  EXPECT_EQ(report["options"]["solutionName"], "Sales Solution");
  EXPECT_EQ(report["options"]["removeAccess"], true);

  std::vector<std::string> names;
  for (const auto& item : fs::directory_iterator(folder)) {
    names.push_back(item.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  std::vector<std::string> reported;
  for (const json& output : report["outputs"]) {
    const fs::path file = folder / output["name"].get<std::string>();
    reported.push_back(output["name"]);
    EXPECT_EQ(output["size"], fs::file_size(file)) << file;
    EXPECT_EQ(output["sha256"], Sha256Of(file)) << file;
  }
  EXPECT_EQ(reported, names);
  for (const json& input : report["inputs"]) {
    EXPECT_EQ(input["sha256"], Sha256Of(input["path"].get<std::string>())) << input;
  }

  // The sample's rewritten references: Stock and Sales in every file, Customers (renamed
  // Clients) in Sales and Stock; the damaged one of Sales with its rebuilt name part.
  ASSERT_EQ(report["references"].size(), 6u) << report["references"].dump(1);
  for (const json& r : report["references"]) {
    const std::string file = (folder / r["file"].get<std::string>()).string();
    const std::string at = "32,5," + r["reference"].get<std::string>();
    const std::string name = r["new"]["name"];
    EXPECT_EQ(Vormtool({"bigget", file, at + ",\"NAME\""}).out,
              Hex(std::string(1, static_cast<char>(name.size())) + name) + "\n")
        << at;
    if (r["new"]["relativePath"].is_string()) {
      EXPECT_EQ(Vormtool({"bigget", file, at + ",\"RPTH\""}).out,
                Hex(r["new"]["relativePath"].get<std::string>()) + "\n");
    }
    EXPECT_EQ(Vormtool({"bigget", file, at + ",\"FPTH\""}).status, 1) << "the full path goes";
  }
  // Each record written is there, each removed one is gone; the design lock's among them.
  size_t removed = 0;
  for (const json& r : report["records"]) {
    const std::string file = (folder / r["file"].get<std::string>()).string();
    const bool written = r["change"] == "written";
    removed += written ? 0 : 1;
    EXPECT_EQ(Vormtool({"get", file, r["path"]}).status, written ? 0 : 1) << r;
  }
  EXPECT_GT(removed, 0u);
  EXPECT_EQ(std::count_if(report["records"].begin(), report["records"].end(),
                          [](const json& r) { return r["path"] == "2,77"; }),
            3);

  // The log's entries as the file has them, and the phases in their order.
  const std::string log = ReadWholeFile(report["log"]["path"].get<std::string>());
  ASSERT_GE(report["log"]["entries"].size(), 2u);
  for (const json& entry : report["log"]["entries"]) {
    EXPECT_NE(log.find(entry["time"].get<std::string>() + "\t" + entry["text"].get<std::string>()),
              std::string::npos)
        << entry;
  }
  std::vector<std::string> phases;
  for (const json& phase : report["phases"]) {
    EXPECT_GE(phase["seconds"].get<double>(), 0.0);
    if (phases.empty() || phases.back() != phase["name"]) {
      phases.push_back(phase["name"]);
    }
  }
  EXPECT_EQ(phases, (std::vector<std::string>{"opening", "copy", "update", "runtime", "verify"}));

  const fs::path first = Dir() / "first";
  fs::rename(folder, first);
  ASSERT_EQ(Run({options}).status, 0);
  EXPECT_EQ(TreeOf(folder), TreeOf(first));
}

// A report is written when the run fails too: a refused input, a build that fails in its
// update phase (a damaged copy), an unknown flag.
TEST_F(HeadlessReport, AFailedRunWritesItsReportWithTheCause) {
  const std::string damaged = DataPath("Damaged.qb5");
  fs::copy_file(Sample("Stock.qb5"), damaged);
  {
    // Past the header and root: the intake and the opening check pass, the build does not.
    std::FILE* file = std::fopen(damaged.c_str(), "r+b");
    ASSERT_NE(file, nullptr);
    std::fseek(file, 8 * 1024, SEEK_SET);
    const std::string junk(1024, '\x5A');
    std::fwrite(junk.data(), 1, junk.size(), file);
    std::fclose(file);
  }
  const std::string location = "Solution Location=" + DataPath("out") + "\r\nAuto=1\r\n";
  const struct {
    std::vector<std::string> arguments;
    int status;
    const char* outcome;
    const char* message;
  } cases[] = {
      {{DataPath("Missing.qb5"), WriteData("a.txt", location)}, 2, "start failed", "Missing.qb5"},
      {{damaged, WriteData("b.txt", location)}, 1, "build failed", "is damaged"},
      {{"--bogus", Sample("Sales.qb5")}, 2, "start failed", "--bogus"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.outcome + std::string(" ") + c.message);
    const std::string reportPath = DataPath("failed.json");
    std::vector<std::string> arguments = {"--report=" + reportPath};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const HeadlessRun run = Run(arguments);
    EXPECT_EQ(run.status, c.status) << run.err;
    const json report = ReadReport(reportPath);
    EXPECT_EQ(report["result"]["exitCode"], c.status);
    EXPECT_EQ(report["result"]["outcome"], c.outcome);
    EXPECT_NE(report["result"]["message"].get<std::string>().find(c.message), std::string::npos)
        << report["result"];
    EXPECT_EQ(report["outputs"].size(), 0u);
    EXPECT_TRUE(fs::is_empty(DataPath("out"))) << "nothing is left";
    fs::remove(reportPath);
  }
}

// The dry run creates nothing (no folder, no log, no change to any file), and the build that
// follows makes the folder, names, references and records the plan gave; the plain folder
// name is taken, so both go by the "1-" rule.
TEST_F(HeadlessReport, ADryRunCreatesNothingAndPlansWhatTheBuildDoes) {
  const std::string options = SampleOptions();  // no Auto: a dry run needs none
  fs::create_directories(DataPath("out") + "/Sales Solution Folder");
  const std::string planPath = (Dir() / "plan.json").string();
  const auto before = TreeOf(Dir() / "data");
  const HeadlessRun dry = Run({"--dry-run", "--report", planPath, options});
  EXPECT_EQ(dry.status, 0) << dry.err;
  EXPECT_EQ(TreeOf(Dir() / "data"), before);
  EXPECT_FALSE(fs::exists(Dir() / "tool" / "Error Log.txt"));
  const json plan = ReadReport(planPath);
  EXPECT_EQ(plan["kind"], "dry run");
  EXPECT_EQ(plan["result"]["outcome"], "would build");
  const std::string folder = DataPath("out") + "/1-Sales Solution Folder";
  EXPECT_EQ(plan["folder"], folder);
  EXPECT_NE(dry.out.find("Folder: " + folder + "\n"), std::string::npos) << dry.out;
  EXPECT_NE(dry.out.find(Sample("Customers.qb5") + " -> Clients.USR\n"), std::string::npos)
      << dry.out;

  WriteData("opts.txt", ReadWholeFile(options) + "Auto=1\r\n");
  const std::string reportPath = (Dir() / "report.json").string();
  ASSERT_EQ(Run({"--report", reportPath, options}).status, 0);
  const json built = ReadReport(reportPath);
  EXPECT_EQ(built["folder"], folder);
  EXPECT_EQ(plan["options"]["files"], built["options"]["files"]);
  EXPECT_EQ(plan["references"], built["references"]);
  EXPECT_EQ(plan["records"], built["records"]);
  EXPECT_FALSE(plan["references"].empty());
}

// 0 when the build would start, 2 when its start would fail, 1 when the opening check fails:
// here a file the options file names (so the intake only looks at its header) is held
// locked by another program.
TEST_F(HeadlessReport, ADryRunExitsWithHowFarTheStartGot) {
  const std::string location = "Solution Location=" + DataPath("out") + "\r\n";
  const std::string locked = Sample("Stock.qb5");
  const int holder = open(locked.c_str(), O_RDWR);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(flock(holder, LOCK_EX), 0);
  const struct {
    std::vector<std::string> arguments;
    int status;
    const char* verdict;
  } cases[] = {
      {{Sample("Sales.qb5"), WriteData("a.txt", location)}, 0, "the build would start"},
      {{DataPath("Missing.qb5"), WriteData("b.txt", location)}, 2, "the start would fail"},
      {{}, 2, "the start would fail"},
      {{Sample("Sales.qb5"), WriteData("c.txt", "Solution Location=" + DataPath("none"))},
       2,
       "the start would fail"},
      {{WriteData("d.txt", "Primary File=" + locked + "\r\n" + location)},
       1,
       "the opening check failed"},
      // A database the runtime writer would overwrite: refused before anything is made.
      {{Sample("Sales.qb5"),
        WriteData("e.txt",
                  "Renamed File=qbrcore\r\nBinding Key=1\r\nExtension=dll\r\n" + location)},
       2,
       "the start would fail"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.verdict);
    std::vector<std::string> arguments = {"--dry-run"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const HeadlessRun run = Run(arguments);
    EXPECT_EQ(run.status, c.status) << run.out << run.err;
    EXPECT_NE(run.out.find(std::string("Result: ") + c.verdict), std::string::npos) << run.out;
  }
  close(holder);
  EXPECT_TRUE(fs::is_empty(DataPath("out")));
  EXPECT_FALSE(fs::exists(Dir() / "tool" / "Error Log.txt"));
}
