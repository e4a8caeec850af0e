#include <filesystem>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "builder/driver/build_driver.h"
#include "builder/driver/build_state.h"
#include "common/app_test_env.h"
#include "fslayer/char_tables.h"
#include "fslayer/file_ops.h"
#include "solution/file_list.h"
#include "solution/solution_state.h"

namespace {

// The stored name carries its length in byte 0 and its characters from byte 1, so "A.qb5" is a 5
// followed by five characters. The converted text gets no terminator here, so the same length
// bounds the returned string.
std::string EntryName(int32_t index) {
  const SolutionFileEntry& entry = LockEntries()[index];
  char name[256];
  OSToWindowsChars(entry.name + 1, name, entry.name[0]);
  UnlockEntries();
  return std::string(name, entry.name[0]);
}

}  // namespace

using CommandLineIntake = AppTest;

TEST_F(CommandLineIntake, AnEmptyCommandLineTakesNothing) {
  ASSERT_TRUE(Start());
  EXPECT_EQ(Solution().fileCount, 0);
  EXPECT_TRUE(messages_.empty());
  EXPECT_EQ(Solution().bindingKey[0], 6);  // the default key of IDS_DEFAULT_BINDING_KEY
}

TEST_F(CommandLineIntake, DatabasesAreTakenAndTheOtherPathIsReadAsOptions) {
  const std::string a = MakeDatabase("A.qb5");
  const std::string b = MakeDatabase("B.qb5");
  const std::string notes = WriteData("NOTES.TXT", "Kiosk Mode=1\r\n");
  // The options file stands between the databases to show that it takes no entry index: B.qb5 is
  // entry 1, not 2.
  ASSERT_TRUE(Start({a, notes, b}));
  ASSERT_EQ(Solution().fileCount, 2);
  EXPECT_EQ(EntryName(0), "A.qb5");
  EXPECT_EQ(EntryName(1), "B.qb5");
  EXPECT_EQ(Solution().primaryIndex, 0);
  EXPECT_EQ(Solution().primaryName[0], 5);
  EXPECT_EQ(KioskMode(), 1) << "the non-database argument went to the options reader";
  // No location was given, so it defaults to the folder of the databases, with a closing
  // separator.
  EXPECT_STREQ(Solution().location.directory,
               (Dir() / "data").string().append(1, kPathSeparator).c_str());
  // The block of renamed names has one element per taken file, here two.
  EXPECT_EQ(MemSize(Solution().renamedNames), 2 * sizeof(RenamedName));
}

TEST_F(CommandLineIntake, ADatabaseNamedTwiceIsTakenTwice) {
  const std::string a = MakeDatabase("A.qb5");
  // Repeated arguments are not merged, unlike a file that an options file names again.
  ASSERT_TRUE(Start({a, a}));
  EXPECT_EQ(Solution().fileCount, 2);
}

// Every argument that cannot be used is named with its reason and refuses the start, while
// the usable ones are still taken and the one options file still read (the Windows wizard
// opens with them); with Auto on, no build runs.
TEST_F(CommandLineIntake, EachArgumentThatCannotBeUsedIsNamedAndRefusesTheStart) {
  ResetBuildState();
  const std::string good = MakeDatabase("Good.qb5");
  const std::string database = ReadWholeFile(good);
  std::filesystem::create_directories(DataPath("out"));
  const std::string options = WriteData(
      "opts.txt", "Kiosk Mode=1\r\nSolution Location=" + DataPath("out") + "\r\nAuto=1\r\n");
  std::string digit = database;
  // Only this byte differs from the good database, so the refusal comes from the version check
  // (10022) and not from the test for being a database at all (10021).
  digit[529] = '7';  // the header's format digit
  struct Case {
    std::string name;
    std::string reason;
  };
  std::vector<Case> cases = {
      {WriteData("Empty.qb5", ""), "a file is not a database (error 10021)"},
      {WriteData("Zeroed.qb5", std::string(4096, '\0')), "a file is not a database (error 10021)"},
      {WriteData("Short.qb5", database.substr(0, 1000)), "a file is not a database (error 10021)"},
      {WriteData("Digit.QB5", digit), "a database file has an unsupported version (error 10022)"},
      {MakeDatabase("Old.qb5", "Pro 3.0"),
       "it is a database of version \"Pro 3.0\", not of Quillbase Pro 5"},
      {DataPath("Folder.qb5"), "it is a folder or a device, not a file"},
      {DataPath("Missing.qb5"), "it does not exist"},
      {DataPath("Missing.txt"), "it does not exist"},
  };
  // Index 5 is Folder.qb5 in the list above; a case inserted before it would make the folder under
  // another case's name.
  std::filesystem::create_directories(cases[5].name);
#ifndef _WIN32
  // Nothing opens the other end of this pipe, so an intake that opened it for a blocking read
  // would hang instead of refusing it.
  cases.push_back({DataPath("Pipe.qb5"), "it is a folder or a device, not a file"});
  ASSERT_EQ(mkfifo(cases.back().name.c_str(), 0600), 0);
  // No file is made for this one: 300 characters are more than the 255 that common file systems
  // allow in a name.
  cases.push_back({DataPath(std::string(300, 'x')), "a file name or path is too long (error -37)"});
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    messages_.clear();
    // The bad argument stands between the good database and the options file, so the checks below
    // show that the intake goes on past it.
    ASSERT_TRUE(Start({good, c.name, options}));
    EXPECT_EQ(Solution().startRefused, 1);
    ASSERT_EQ(messages_.size(), 1u);
    // A path of more than 256 characters is shown as its first 253 and three dots, 256 in all; a
    // shorter one is shown whole.
    const std::string shown = c.name.size() > 256 ? c.name.substr(0, 253) + "..." : c.name;
    EXPECT_EQ(messages_[0].text, "\"" + shown + "\" cannot be used: " + c.reason + ".");
    EXPECT_EQ(Solution().fileCount, 1);
    EXPECT_EQ(EntryName(0), "Good.qb5");
    EXPECT_EQ(KioskMode(), 1) << "the options file was read all the same";
    EXPECT_EQ(LastBuildOutcome(), kBuildNotRun);
    Stop();
  }
  // The options gave a usable location and Auto=1, so a build that ran in spite of the refusal
  // would have left a folder here.
  EXPECT_TRUE(std::filesystem::is_empty(DataPath("out")));
}

// A database that passes the version check but that the engine cannot open (another program
// holds it for writing) is refused, and the arguments after it are still looked at.
TEST_F(CommandLineIntake, ADatabaseHeldByAnotherProgramIsRefusedAndTheRestIsStillTaken) {
  const std::string held = MakeDatabase("Held.qb5");
  const std::string good = MakeDatabase("Good.qb5");
  const std::string options = WriteData("opts.txt", "Kiosk Mode=1\r\n");
  FileSpec spec = {};
  MakeFileEntry(held.c_str(), &spec);
  OSHandle holder = kInvalidHandle;
  ASSERT_EQ(OSOpen(&spec, &holder, kOpenReadWrite), kNoErr);
  const bool started = Start({held, good, options});
  (void)OSClose(holder);  // the test's handle; the intake is what is tested
  ASSERT_TRUE(started);
  EXPECT_EQ(Solution().startRefused, 1);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].text.rfind("\"" + held + "\" cannot be used: ", 0), 0u)
      << messages_[0].text;
  ASSERT_EQ(Solution().fileCount, 1);
  EXPECT_EQ(EntryName(0), "Good.qb5");
  EXPECT_EQ(KioskMode(), 1);
}

TEST_F(CommandLineIntake, TwoCandidatesForTheOptionsFileAreBothNamedAndNeitherIsRead) {
  const std::string a = MakeDatabase("A.qb5");
  const std::string first = WriteData("first.txt", "Kiosk Mode=1\r\n");
  const std::string second = WriteData("second.txt", "Remove Access=1\r\n");
  // Each file sets a different option, so the two values checked at the end would betray whichever
  // was read.
  ASSERT_TRUE(Start({first, a, second}));
  EXPECT_EQ(Solution().startRefused, 1);
  ASSERT_EQ(messages_.size(), 2u);
  EXPECT_EQ(messages_[0].text,
            "\"" + first + "\" cannot be used: only one options file can be given.");
  EXPECT_EQ(messages_[1].text,
            "\"" + second + "\" cannot be used: only one options file can be given.");
  EXPECT_EQ(Solution().fileCount, 1);
  EXPECT_EQ(KioskMode(), 0);
  EXPECT_EQ(Solution().removeAccess, 0);
}

#ifndef _WIN32
// Natively a symbolic link named with .lnk stands for a shortcut.
TEST_F(CommandLineIntake, AShortcutIsReplacedByItsTarget) {
  const std::string sales = MakeDatabase("Sales.qb5");
  const std::string link = DataPath("Sales.lnk");
  std::filesystem::create_symlink(sales, link);
  ASSERT_TRUE(Start({link}));
  ASSERT_EQ(Solution().fileCount, 1);
  // The entry carries the target's name, not Sales.lnk.
  EXPECT_EQ(EntryName(0), "Sales.qb5");
}
#endif

#ifndef _WIN32
// Relative arguments are made full before anything compares them, so an options file that
// names the same file by its full path finds it in the list: it is taken once, and the
// "Renamed File" line after it renames that entry.
TEST_F(CommandLineIntake, ARelativeArgumentIsTheFileTheOptionsFileNamesInFull) {
  const std::string a = MakeDatabase("A.qb5");
  const std::string b = MakeDatabase("B.qb5");
  WriteData("opts.txt",
            "Primary File=" + a + "\r\nRenamed File=Alpha\r\nSecondary File=" + b + "\r\n");
  char saved[4096];
  ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
  ASSERT_EQ(chdir(Dir().c_str()), 0);
  const bool started = Start({"data/A.qb5", "./data//opts.txt"});
  // The current directory belongs to the whole process, so it is put back before the result is
  // asserted; otherwise a failed start would leave later tests in this folder.
  ASSERT_EQ(chdir(saved), 0);
  ASSERT_TRUE(started);
  EXPECT_EQ(Solution().startRefused, 0);
  // A.qb5 from the command line is matched by the "Primary File" line and stays one entry; B.qb5
  // adds the second. Without the match there would be three.
  ASSERT_EQ(Solution().fileCount, 2);
  const SolutionFileEntry entry = LockEntries()[0];
  UnlockEntries();
  EXPECT_EQ(std::string(entry.directory), (Dir() / "data").string() + "/");
  RenamedName* names = LockRenamedNames();
  // Renamed names run parallel to the entries, so element 0 belongs to A.qb5. The text is copied
  // out before the unlock.
  const std::string renamed(reinterpret_cast<const char*>(names[0].text + 1), names[0].text[0]);
  UnlockRenamedNames();
  EXPECT_EQ(renamed, "Alpha");
  EXPECT_EQ(EntryName(1), "B.qb5");
}
#endif
