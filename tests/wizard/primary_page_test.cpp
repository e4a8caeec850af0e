// The primary file page: script lists read from the primary file, the option rules, and
// what leaving stores.
#include <gtest/gtest.h>

#include <cstring>

#include "wizard_test_env.h"

namespace {
constexpr int32_t kFileChoice = IDC_COMBO_1;
constexpr int32_t kAboutBox = IDC_CHECK_1;
constexpr int32_t kAboutList = IDC_COMBO_2;
constexpr int32_t kHelpBox = IDC_CHECK_2;
constexpr int32_t kHelpList = IDC_COMBO_3;
constexpr int32_t kMenuBox = IDC_CHECK_3;
constexpr int32_t kMenuField = IDC_EDIT_1;

// The folder must end with a separator, as the file name is appended as it is. Binary mode keeps
// the \r\n line ends that the test compares, and a log that cannot be opened gives an empty
// string.
std::string LogText(const std::string& folder) {
  std::string text;
  if (FILE* in = std::fopen((folder + "Error Log.txt").c_str(), "rb")) {
    char block[512];
    size_t got = 0;
    while ((got = std::fread(block, 1, sizeof block, in)) > 0) {
      text.append(block, got);
    }
    std::fclose(in);
  }
  return text;
}
}  // namespace

class PrimaryPage : public WizardTest {
 protected:
  FakePage& OpenPage() {
    wizard_.Open(kPrimaryPage);
    return wizard_.Current();
  }
};

TEST_F(PrimaryPage, ListsScriptsInKeyOrderAndPreselectsTheStoredOnes) {
  const std::string sales = MakeDatabase(
      "Sales.qb5", "Pro 5.0", {{"\x01", "Print"}, {"\x02", "About Us"}, {"\x03", "Help Me"}});
  const std::string plain = MakeDatabase("Plain.qb5");
  ASSERT_TRUE(Start({sales, plain}));
  // The second script's id: the key path of one component [2].
  const uint8_t aboutId[] = {2, 1, 2};
  // Byte 0 counts the bytes after it: 2 here, namely a component of length 1 and its value 2.
  std::memcpy(AboutScriptId(), aboutId, sizeof aboutId);
  FakePage& page = OpenPage();
  EXPECT_EQ(page[kFileChoice].lines, (std::vector<std::string>{"Sales.qb5", "Plain.qb5"}));
  EXPECT_EQ(page[kFileChoice].selection, 0);
  EXPECT_EQ(page[kAboutList].lines, (std::vector<std::string>{"Print", "About Us", "Help Me"}));
  // The selection is found by matching the stored id with the ids behind the lines; "About Us" has
  // id [2] and stands at index 1.
  EXPECT_EQ(page[kAboutList].selection, 1);
  EXPECT_TRUE(page[kAboutBox].checked);
  EXPECT_TRUE(page[kAboutList].enabled);
  EXPECT_FALSE(page[kHelpBox].checked);
  EXPECT_FALSE(page[kHelpList].enabled);
  EXPECT_EQ(page.buttons, WizardButtons::kBackNext);

  // Picking the help script and leaving stores ids and names.
  page.Click(kHelpBox);
  page.Choose(kHelpList, 2);
  page.Send(PageEventKind::kLeaving);
  EXPECT_EQ(std::memcmp(AboutScriptId(), aboutId, sizeof aboutId), 0);
  const uint8_t helpId[] = {2, 1, 3};
  EXPECT_EQ(std::memcmp(HelpScriptId(), helpId, sizeof helpId), 0);
  EXPECT_STREQ(reinterpret_cast<const char*>(Solution().helpScriptName + 1), "Help Me");
  // Leaving empties the file list, so the next activation fills it without doubling the names.
  EXPECT_TRUE(page[kFileChoice].lines.empty());

  // A primary file without scripts: both boxes off and disabled.
  page.Send(PageEventKind::kActivated);
  page.Choose(kFileChoice, 1);
  // The choice of the primary file is stored at once, while script ids and names wait until the
  // page is left.
  EXPECT_EQ(Solution().primaryIndex, 1);
  EXPECT_FALSE(page[kAboutBox].enabled || page[kAboutBox].checked);
  EXPECT_FALSE(page[kHelpBox].enabled || page[kHelpBox].checked);
  page.Send(PageEventKind::kLeaving);
  // The id kept so far belongs to a script of Sales.qb5, so it must not survive the change to
  // Plain.qb5. A length byte of 0 means that no script is set.
  EXPECT_EQ(AboutScriptId()[0], 0);
  EXPECT_EQ(Solution().aboutScriptName[0], 0);
  EXPECT_STREQ(reinterpret_cast<const char*>(Solution().primaryName + 1), "Plain.qb5");
}

TEST_F(PrimaryPage, AScriptWithoutANameIsLeftOutWithoutShiftingTheIds) {
  const std::string sales =
      MakeDatabase("Sales.qb5", "Pro 5.0", {{"\x01", "One"}, {"\x03", "Three"}});
  ASSERT_TRUE(Start({sales}));
  {
    // Between the two scripts in key order, an id [5] that has no name record.
    FileSpec spec = {};
    MakeFileEntry(sales.c_str(), &spec);
    EngineId id = 0;
    LocalGetNewId(&id);
    OpenFileRecord record;
    ASSERT_EQ(LocalOpen(id, &spec, &record, 0), kNoErr);
    const uint8_t key[] = {7, 1, 17, 1, 3, 2, 1, 0x80};
    // Refers to script [5], for which no name is written, so the page meets an entry it cannot
    // show.
    const uint8_t value[] = {2, 1, 5};
    LocalPut(id, key, value, nullptr);
    // Gives the engine id back before the page opens the same file for itself.
    LocalFreeId(id);
  }
  FakePage& page = OpenPage();
  ASSERT_EQ(page[kAboutList].lines.size(), 2u);
  page.Click(kAboutBox);
  page.Choose(kAboutList, 1);
  page.Send(PageEventKind::kLeaving);
  const uint8_t threeId[] = {2, 1, 3};
  EXPECT_EQ(std::memcmp(AboutScriptId(), threeId, sizeof threeId), 0);
}

TEST_F(PrimaryPage, KioskModeClearsAndDisablesEveryOption) {
  const std::string sales = MakeDatabase("Sales.qb5", "Pro 5.0", {{"\x01", "One"}});
  ASSERT_TRUE(Start({sales}));
  KioskMode() = 1;
  // A stored menu name and a script in the file would normally give the page something to offer,
  // so the disabled controls below are due to kiosk mode.
  ScriptsMenuName()[0] = 1;
  ScriptsMenuName()[1] = 'T';
  FakePage& page = OpenPage();
  for (int32_t control : {kAboutBox, kHelpBox, kMenuBox, kMenuField}) {
    EXPECT_FALSE(page[control].enabled) << control;
    EXPECT_FALSE(page[control].checked) << control;
  }
}

TEST_F(PrimaryPage, ScriptsMenuNameKeepsTrailingBlanksAndBlanksAloneMeanNone) {
  const std::string sales = MakeDatabase("Sales.qb5");
  ASSERT_TRUE(Start({sales}));
  FakePage& page = OpenPage();
  EXPECT_EQ(page[kMenuField].limit, 31);
  EXPECT_FALSE(page[kMenuField].enabled);
  page.Click(kMenuBox);
  EXPECT_TRUE(page[kMenuField].enabled);
  page.Type(kMenuField, "Tools  ");
  page.Send(PageEventKind::kLeaving);
  // "Tools" has five letters and two trailing blanks follow, so the length byte is 7; trimming
  // would give 5.
  EXPECT_EQ(ScriptsMenuName()[0], 7);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(ScriptsMenuName() + 1), 7), "Tools  ");

  page.Send(PageEventKind::kActivated);
  EXPECT_TRUE(page[kMenuBox].checked);
  EXPECT_EQ(page[kMenuField].text, "Tools  ");
  // Three blanks are not kept as a name of length 3: the stored length becomes 0, which means no
  // menu name.
  page.Type(kMenuField, "   ");
  page.Send(PageEventKind::kLeaving);
  EXPECT_EQ(ScriptsMenuName()[0], 0);
}

TEST_F(PrimaryPage, AnUnopenablePrimaryFileIsLoggedAndOffersNoScripts) {
  const std::string sales = MakeDatabase("Sales.qb5", "Pro 5.0", {{"\x01", "One"}});
  ASSERT_TRUE(Start({sales}));
  // The file goes away only after Start has accepted it, so the error arises when the page opens
  // it to list its scripts.
  std::filesystem::remove(sales);
  FakePage& page = OpenPage();
  EXPECT_FALSE(page[kAboutBox].enabled);
  // The failure takes away the script choices but does not block the way on.
  EXPECT_EQ(page.buttons, WizardButtons::kBackNext);
  page.Send(PageEventKind::kLeaving);
  Stop();
  const std::string log = LogText(ToolFolder());
  // The entry names the file without its folder. The search starts at the tab before ERR, so
  // whatever precedes it on the line is not compared.
  EXPECT_NE(log.find("\tERR 0011 When attempting to list scripts to select for about/help menu, "
                     "error when trying to open primary file: Sales.qb5\r\n"),
            std::string::npos)
      << log;
}
