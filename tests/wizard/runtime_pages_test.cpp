// The runtime, extension and location pages.
#include <gtest/gtest.h>

#include <filesystem>

#include "builder/driver/build_driver.h"
#include "builder/driver/build_state.h"
#include "builder/progress/cancel_check.h"
#include "solution/solution_extension.h"
#include "wizard/page_handlers.h"
#include "wizard_test_env.h"

namespace {
constexpr int32_t kNameField = IDC_EDIT_1;
constexpr int32_t kKeyField = IDC_EDIT_2;
// The same control number serves a different field on each page; they do not clash because each
// FakePage has its own control records.
constexpr int32_t kExtensionField = IDC_EDIT_1;
constexpr int32_t kLocationField = IDC_EDIT_1;
constexpr int32_t kFolderNote = IDC_TEXT_3;
constexpr int32_t kBrowseButton = IDC_BUTTON_1;
}  // namespace

class RuntimePages : public WizardTest {
 protected:
  // Goes straight to the page, which gets kCreated and kActivated, without passing through the
  // pages before it. The reference stays good for the whole test.
  FakePage& OpenPage(int32_t number) {
    wizard_.Open(number);
    return wizard_.Current();
  }
};

TEST_F(RuntimePages, RuntimeNameAndKeyRules) {
  const std::string sales = MakeDatabase("Sales.qb5");
  ASSERT_TRUE(Start({sales}));
  FakePage& page = OpenPage(kRuntimePage);
  EXPECT_EQ(page[kNameField].text, "Sales Solution");
  EXPECT_EQ(page[kKeyField].text, "908172");
  EXPECT_EQ(page[kNameField].limit, 31);
  // Filling the field goes through SetText, which reports a text change just as typing does; the
  // page must not take its own filling for an edit by the user.
  EXPECT_EQ(Solution().nameEdited, 0);
  EXPECT_EQ(page.buttons, WizardButtons::kBackNext);

  // The rows run in order on one page and build on each other. Five key characters are too few and
  // six are enough. The last row types only a key while "My/Runtime" is still in the name field,
  // and Next comes back.
  struct Case {
    int32_t field;
    const char* text;
    WizardButtons buttons;
  } cases[] = {
      {kKeyField, "12345", WizardButtons::kBackOnly},
      {kKeyField, "123456", WizardButtons::kBackNext},
      {kNameField, "", WizardButtons::kBackOnly},
      {kNameField, "My/Runtime", WizardButtons::kBackOnly},
      // The key's rule does not look at the name's characters.
      {kKeyField, "1234567", WizardButtons::kBackNext},
  };
  for (const Case& c : cases) {
    page.Type(c.field, c.text);
    EXPECT_EQ(page.buttons, c.buttons) << c.text;
  }
  EXPECT_EQ(Solution().nameEdited, 1);
  page.Send(PageEventKind::kLeaving);
  // The slash typed above was kept in the field and is replaced only when the page is left.
  EXPECT_EQ(SolutionNameText(), "My_Runtime");
  // Byte 0 of the stored key is its length, so the text starts at byte 1.
  EXPECT_STREQ(reinterpret_cast<const char*>(Solution().bindingKey + 1), "1234567");

  // Once edited, the name no longer follows the primary file.
  SetPrimaryFile(0);
  EXPECT_EQ(SolutionNameText(), "My_Runtime");
}

// "aux" is a reserved device name on Windows, where a folder cannot be given that name; leaving
// the page puts an underscore before it.
TEST_F(RuntimePages, ATypedDeviceNameCannotNameTheSolutionFolder) {
  const std::string sales = MakeDatabase("Sales.qb5");
  ASSERT_TRUE(Start({sales}));
  FakePage& page = OpenPage(kRuntimePage);
  page.Type(kNameField, "aux");
  page.Send(PageEventKind::kLeaving);
  EXPECT_EQ(SolutionNameText(), "_aux");
}

TEST_F(RuntimePages, StoredShortKeyStillShowsBackAndNextOnActivation) {
  ASSERT_TRUE(Start({MakeDatabase("Sales.qb5")}));
  // Stored before the page opens, so that activation and not typing brings it in. Three characters
  // are below the six that typing demands, yet activation leaves Next enabled. The copy of 4 bytes
  // includes the terminator.
  Solution().bindingKey[0] = 3;
  std::memcpy(Solution().bindingKey + 1, "abc", 4);
  FakePage& page = OpenPage(kRuntimePage);
  EXPECT_EQ(page.buttons, WizardButtons::kBackNext);
  EXPECT_EQ(Solution().nameEdited, 0);
}

TEST_F(RuntimePages, ExtensionChecks) {
  ASSERT_TRUE(Start({MakeDatabase("Sales.qb5")}));
  FakePage& page = OpenPage(kExtensionPage);
  EXPECT_EQ(page[kExtensionField].text, "USR");
  EXPECT_EQ(page.buttons, WizardButtons::kBackNext);
  // Registered after the page has opened, so these answers matter to the checks made from here on,
  // when a case types and leaves.
  page.fileTypes["usr"] = {FileTypeAnswer::kNoDefault, ""};
  page.fileTypes["abc"] = {FileTypeAnswer::kHasType, "Other.Document"};
  page.fileTypes["run"] = {FileTypeAnswer::kHasType, "QBPro50Run.2"};
  page.fileTypes["old"] = {FileTypeAnswer::kHasType, "QBPro30Run"};
  page.fileTypes["sho"] = {FileTypeAnswer::kHasType, "QBPro50"};

  // A registered type refuses the extension unless it is one of the runtime's: "QBPro50Run.2" and
  // "QBPro30Run" pass, while "QBPro50" does not. "Exe" and "dll" have no entry in fileTypes, so
  // the lookup would answer kUnknown, and they are refused all the same. "QB5" only warns. "ab"
  // and "a/b" disable Next, but leaving still goes on without a message, as it must for Back.
  struct Case {
    const char* typed;
    WizardButtons buttons;
    int32_t leaving;
    const char* message;  // empty: none
  } cases[] = {
      {"usr", WizardButtons::kBackNext, kGoOn, ""},
      {"Exe", WizardButtons::kBackNext, kRefuse,
       "The extension you selected is used by Windows or another application."},
      {"dll", WizardButtons::kBackNext, kRefuse,
       "The extension you selected is used by Windows or another application."},
      {"abc", WizardButtons::kBackNext, kRefuse,
       "The extension you selected is used by Windows or another application."},
      {"run", WizardButtons::kBackNext, kGoOn, ""},
      {"old", WizardButtons::kBackNext, kGoOn, ""},
      {"sho", WizardButtons::kBackNext, kRefuse,
       "The extension you selected is used by Windows or another application."},
      {"QB5", WizardButtons::kBackNext, kGoOn,
       "The extension 'QB5' is reserved for Quillbase.  Using this extension might cause "
       "registry conflicts."},
      {"ab", WizardButtons::kBackOnly, kGoOn, ""},
      {"a/b", WizardButtons::kBackOnly, kGoOn, ""},
  };
  for (const Case& c : cases) {
    // Emptied for each case so that the count below covers this case alone.
    messages_.clear();
    page.Type(kExtensionField, c.typed);
    EXPECT_EQ(page.buttons, c.buttons) << c.typed;
    EXPECT_EQ(page.Send(PageEventKind::kLeaving), c.leaving) << c.typed;
    if (c.message[0] == 0) {
      EXPECT_TRUE(messages_.empty()) << c.typed;
    } else {
      ASSERT_EQ(messages_.size(), 1u) << c.typed;
      EXPECT_EQ(messages_[0].text, c.message);
      EXPECT_EQ(messages_[0].caption, "Caution");
    }
  }
  // Leaving by Back cleans what Next would have refused.
  EXPECT_STREQ(reinterpret_cast<const char*>(Solution().extensionTyped + 1), "a_b");
}

TEST_F(RuntimePages, LocationEnablesFinishOnlyForAnExistingFolder) {
  const std::string sales = MakeDatabase("Sales.qb5");
  ASSERT_TRUE(Start({sales}));
  FakePage& page = OpenPage(kLocationPage);
  const std::string data = Dir().string() + kPathSeparator + "data" + kPathSeparator;
  EXPECT_EQ(page[kLocationField].text, data);
  EXPECT_EQ(page[kFolderNote].text,
            "A new folder, \"Sales Solution Folder\", will be created containing a copy of your "
            "solution files.");
  EXPECT_EQ(page.buttons, WizardButtons::kBackFinish);

  // The folder with an "x" added to its name does not exist, so Finish is disabled, as it is for
  // an empty field. An existing folder counts without a trailing separator.
  struct Case {
    std::string typed;
    WizardButtons buttons;
  } cases[] = {
      {Dir().string(), WizardButtons::kBackFinish},
      {Dir().string() + "x", WizardButtons::kBackDisabledFinish},
      {"", WizardButtons::kBackDisabledFinish},
      {Dir().root_path().string(), WizardButtons::kBackFinish},  // a drive root
  };
  for (const Case& c : cases) {
    page.Type(kLocationField, c.typed);
    EXPECT_EQ(page.buttons, c.buttons) << c.typed;
  }
  page.Type(kLocationField, Dir().string());
  page.Send(PageEventKind::kLeaving);
  // Leaving adds the separator to the stored location.
  EXPECT_EQ(std::string(Solution().location.directory), Dir().string() + kPathSeparator);

  // The folder browser: cancelled changes nothing, a choice gets its separator.
  page.folderAnswers = {"", data.substr(0, data.size() - 1)};
  // The first press uses up the empty answer, which is a cancel; the second gets the data folder
  // without its last character, the separator.
  page.Press(kBrowseButton);
  // The field still shows the text as typed: the separator added on leaving went into the stored
  // location only.
  EXPECT_EQ(page[kLocationField].text, Dir().string());
  page.Press(kBrowseButton);
  EXPECT_EQ(page[kLocationField].text, data);
  // The browser's choice is stored at once, before the page is left.
  EXPECT_EQ(std::string(Solution().location.directory), data);
}

TEST_F(RuntimePages, AFailedBuildComesBackOnTheLocationPage) {
  const std::string sales = MakeDatabase("Sales.qb5");
  ASSERT_TRUE(Start({sales}));
  SetBuildClockForTests();
  FakePage& page = OpenPage(kLocationPage);
  // Removed only after the start and the opening of the page, so both still had the file and the
  // build is the first to miss it.
  std::filesystem::remove(sales);  // the build's opening check now fails
  page.Type(kLocationField, Dir().string());
  EXPECT_EQ(page.Send(PageEventKind::kFinishPressed), kRefuse);
  // This is the page asked for through SelectPage; FakeWizard's own `current` plays no part in it.
  EXPECT_EQ(page.selectedPage, kLocationPage);
  EXPECT_TRUE(page.wizardShown);
  ASSERT_FALSE(messages_.empty());
  EXPECT_NE(messages_.back().text.find("(Phase 0, error -43"), std::string::npos)
      << messages_.back().text;
  // Finish wrote the options file first, and the location is the one typed.
  EXPECT_TRUE(std::filesystem::exists(ToolFolder() + "Sales Solution Options.txt"));
  EXPECT_EQ(std::string(Solution().location.directory), Dir().string() + kPathSeparator);
  // The build hid the wizard and refused Finish through the page.
  EXPECT_EQ(page.wizardHidings, 1);
  EXPECT_EQ(page.finishRefusals, 1);
}

// A cancelled build from Finish hides the wizard through the page while it runs and does
// not refuse Finish (it got as far as its folder); the page brings the wizard back with the
// location as typed.
TEST_F(RuntimePages, ACancelledBuildFromFinishHidesTheWizardThroughThePage) {
  const std::string sales = MakeDatabase("Sales.qb5");
  ASSERT_TRUE(Start({sales}));
  SetBuildClockForTests();
  // Answers yes whenever the build asks, so the build is cancelled at its first check.
  SetCancelSource([] { return true; });
  FakePage& page = OpenPage(kLocationPage);
  page.Type(kLocationField, Dir().string());
  EXPECT_EQ(page.Send(PageEventKind::kFinishPressed), kRefuse);
  // Taken back here because WizardTest's own TearDown resets the build clock but not the cancel
  // source.
  SetCancelSource(nullptr);
  EXPECT_EQ(LastBuildOutcome(), kBuildCancelled);
  EXPECT_EQ(page.wizardHidings, 1);
  EXPECT_EQ(page.finishRefusals, 0);
  EXPECT_TRUE(page.wizardShown) << "shown again after the build";
  EXPECT_EQ(page.selectedPage, kLocationPage);
  EXPECT_EQ(std::string(Solution().location.directory), Dir().string() + kPathSeparator)
      << "the location as typed, not the folder the build removed";
  EXPECT_EQ(Build().wizard, nullptr) << "lent for the page's Finish only";
}

TEST_F(RuntimePages, FinishWithTheAutoOptionWritesNoOptionsFile) {
  const std::string sales = MakeDatabase("Sales.qb5");
  ASSERT_TRUE(Start({sales}));
  SetBuildClockForTests();
  // This flag is the difference from AFailedBuildComesBackOnTheLocationPage, which also removes
  // the database but expects this very options file to exist.
  Solution().autoBuild = 1;
  FakePage& page = OpenPage(kLocationPage);
  std::filesystem::remove(sales);
  // The answer is not looked at; only the missing options file matters here.
  page.Send(PageEventKind::kFinishPressed);
  EXPECT_FALSE(std::filesystem::exists(ToolFolder() + "Sales Solution Options.txt"));
}
