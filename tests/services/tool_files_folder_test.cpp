// Where the tool writes its own files: the program's folder when a file can be made there,
// else the user's folder for the tool. Tests run as root here and there, where permission
// bits stop no write, so a program folder is made unwritable by what stops root too: a
// folder that does not exist, or a path below a plain file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "common/scratch_folder.h"
#include "services/program_folder.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

// The variables the user's folder is found by; each test sets them and the old values come
// back afterwards.
#ifdef _WIN32
const char* const kVariables[] = {"LOCALAPPDATA", "TMP", "TEMP"};
const char* const kBaseVariable = "LOCALAPPDATA";
const std::string kUserFolderName = "Quillbase Zuzararur\\";
#else
const char* const kVariables[] = {"XDG_STATE_HOME", "HOME"};
const char* const kBaseVariable = "XDG_STATE_HOME";
const std::string kUserFolderName = "quillbase-zuzararur/";
#endif

void SetVariable(const char* name, const std::optional<std::string>& value) {
#ifdef _WIN32
  _putenv_s(name, value ? value->c_str() : "");  // an empty value removes the variable
#else
  if (value) {
    setenv(name, value->c_str(), 1);
  } else {
    unsetenv(name);
  }
#endif
}

std::string WithSeparator(const fs::path& folder) {
  return folder.string() + kPathSeparator;
}

}  // namespace

class ToolFilesFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : kVariables) {
      const char* value = std::getenv(name);
      saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
    }
    ASSERT_FALSE(dir().empty());
    fs::create_directories(dir() / "program");
    std::ofstream(dir() / "plain") << "a file, not a folder";
  }

  void TearDown() override {
    SetProgramFolderForTesting(nullptr);
    for (size_t i = 0; i < saved_.size(); ++i) {
      SetVariable(kVariables[i], saved_[i]);
    }
  }

  const fs::path& dir() const { return folder_.path(); }

  // The folder chosen, empty when none.
  std::string Chosen(const fs::path& programFolder) {
    SetProgramFolderForTesting(programFolder.string().c_str());
    char folder[kPathBufferSize];
    const bool found = GetToolFilesFolder(folder);
    EXPECT_EQ(found, folder[0] != 0);
    return folder;
  }

  ScratchFolder folder_{"tool-files-folder"};
  std::vector<std::optional<std::string>> saved_;
};

TEST_F(ToolFilesFolder, AWritableProgramFolderIsUsedAndLeftAsItWas) {
  SetVariable(kBaseVariable, (dir() / "user").string());
  EXPECT_EQ(Chosen(dir() / "program"), WithSeparator(dir() / "program"));
  EXPECT_TRUE(fs::is_empty(dir() / "program")) << "the probe is removed";
  EXPECT_FALSE(fs::exists(dir() / "user")) << "the user's folder is made only when needed";
}

TEST_F(ToolFilesFolder, AProgramFolderThatRefusesAFileGivesTheUsersFolderMadeWhenMissing) {
  const struct {
    const char* what;
    fs::path programFolder;
  } cases[] = {
      {"missing", dir() / "no such folder"},
      {"below a plain file", dir() / "plain" / "program"},
  };
  for (const auto& c : cases) {
    // The base itself missing too, two levels deep: every missing folder is made.
    const fs::path base = dir() / c.what / "local";
    SetVariable(kBaseVariable, base.string());
#ifdef _WIN32
    fs::create_directories(base);  // LOCALAPPDATA exists on Windows; only our folder is made
#endif
    EXPECT_EQ(Chosen(c.programFolder), WithSeparator(base) + kUserFolderName) << c.what;
    EXPECT_TRUE(fs::is_directory(base / kUserFolderName)) << c.what;
    EXPECT_TRUE(fs::is_empty(base / kUserFolderName)) << c.what << ": the probe is removed";
    EXPECT_FALSE(fs::exists(c.programFolder)) << c.what;
  }
}

TEST_F(ToolFilesFolder, NoFolderWhenTheUsersFolderCannotBeMadeEither) {
  SetVariable(kBaseVariable, (dir() / "plain" / "local").string());
  EXPECT_EQ(Chosen(dir() / "no such folder"), "");
}

#ifdef _WIN32
TEST_F(ToolFilesFolder, WithoutLocalAppDataTheTemporaryFolderHoldsTheUsersFolder) {
  SetVariable("LOCALAPPDATA", std::nullopt);
  SetVariable("TMP", dir().string());
  SetVariable("TEMP", dir().string());
  EXPECT_EQ(Chosen(dir() / "no such folder"), WithSeparator(dir()) + kUserFolderName);
}
#else
TEST_F(ToolFilesFolder, WithoutAnAbsoluteStateHomeTheHomesStateFolderIsUsed) {
  const fs::path home = dir() / "home";
  SetVariable("HOME", home.string());
  const std::string expected = WithSeparator(home / ".local" / "state") + kUserFolderName;
  for (const std::optional<std::string>& state :
       {std::optional<std::string>(), std::optional<std::string>("relative/state"),
        std::optional<std::string>("")}) {
    SetVariable("XDG_STATE_HOME", state);
    EXPECT_EQ(Chosen(dir() / "no such folder"), expected) << state.value_or("(unset)");
  }
  struct stat info;
  ASSERT_EQ(stat((home / ".local").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u) << "folders made for the user are the user's own";
}

// Permission bits stop a user but not root: run where they count.
TEST_F(ToolFilesFolder, AReadOnlyProgramFolderGivesTheUsersFolder) {
  if (geteuid() == 0) {
    GTEST_SKIP() << "root writes into a read-only folder";
  }
  SetVariable(kBaseVariable, (dir() / "user").string());
  fs::permissions(dir() / "program",
                  fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  EXPECT_EQ(Chosen(dir() / "program"), WithSeparator(dir() / "user") + kUserFolderName);
  fs::permissions(dir() / "program", fs::perms::owner_write, fs::perm_options::add);
}
#endif
