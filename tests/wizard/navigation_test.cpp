// Page order and skipping, the welcome page's setting, and the customize page's rules.
#include <gtest/gtest.h>

#include <vector>

#include "services/settings.h"
#include "solution/solution_extension.h"
#include "wizard_test_env.h"

namespace {

constexpr int32_t kRuntimeBox = IDC_CHECK_1;
constexpr int32_t kKioskBox = IDC_CHECK_2;
constexpr int32_t kRenameBox = IDC_CHECK_3;
constexpr int32_t kRemoveAccessBox = IDC_CHECK_4;
constexpr int32_t kMenusBox = IDC_CHECK_5;
constexpr int32_t kExtensionBox = IDC_CHECK_6;
constexpr int32_t kExtensionList = IDC_COMBO_1;

}  // namespace

class Navigation : public WizardTest {};

TEST_F(Navigation, OptionsDecideThePathForwardAndBack) {
  struct Case {
    std::vector<int32_t> boxes;
    std::vector<int32_t> forward;  // pages after the customize page
    int32_t beforeLast;
  } cases[] = {
      {{kRuntimeBox},
       {kFilesPage, kPrimaryPage, kRuntimePage, kExtensionPage, kLocationPage},
       kExtensionPage},
      {{kKioskBox}, {kFilesPage, kPrimaryPage, kLocationPage}, kPrimaryPage},
      {{kMenusBox}, {kFilesPage, kPrimaryPage, kLocationPage}, kPrimaryPage},
      {{kRenameBox}, {kFilesPage, kLocationPage}, kFilesPage},
      {{kRemoveAccessBox, kExtensionBox}, {kFilesPage, kLocationPage}, kFilesPage},
  };
  const std::string sales = MakeDatabase("Sales.qb5");
  for (const Case& c : cases) {
    Stop();
    ASSERT_TRUE(Start({sales}));
    wizard_ = FakeWizard{};
    wizard_.Open(kWelcomePage);
    ASSERT_TRUE(wizard_.Next());
    ASSERT_EQ(wizard_.current, kCustomizePage);
    for (int32_t box : c.boxes) {
      wizard_.Current().Click(box);
    }
    for (int32_t expected : c.forward) {
      ASSERT_TRUE(wizard_.Next()) << "from " << wizard_.current;
      EXPECT_EQ(wizard_.current, expected);
    }
    EXPECT_FALSE(wizard_.Next());
    ASSERT_TRUE(wizard_.Back());
    EXPECT_EQ(wizard_.current, c.beforeLast);
  }
}

TEST_F(Navigation, WelcomeBoxIsKeptAndTheNextStartSkipsTheWelcomePage) {
  // The Windows build keeps the setting in the test run's registry, shared by its tests:
  // start from the default and leave it there.
  (void)WriteSettingDword("ShowWelcome", 1);  // the test's settings; read back by the page
  ASSERT_TRUE(Start());
  wizard_.Open(kWelcomePage);
  EXPECT_EQ(wizard_.Current().buttons, WizardButtons::kNextOnly);
  EXPECT_FALSE(wizard_.Current()[IDC_CHECK_1].checked);
  wizard_.Current().Click(IDC_CHECK_1);
  ASSERT_TRUE(wizard_.Next());
  SettingValue value;
  ASSERT_TRUE(ReadSettingValue("ShowWelcome", &value));
  EXPECT_EQ(value.kind, SettingKind::kDword);
  EXPECT_EQ(value.dword, 0u);

  Stop();
  ASSERT_TRUE(Start());
  EXPECT_EQ(Shell().welcome, 0);
  wizard_ = FakeWizard{};
  wizard_.Open(kCustomizePage);
  ASSERT_TRUE(wizard_.Back());
  EXPECT_EQ(wizard_.current, kWelcomePage);
  EXPECT_TRUE(wizard_.Current()[IDC_CHECK_1].checked);
  (void)WriteSettingDword("ShowWelcome", 1);  // the test's settings; read back by the page
}

TEST_F(Navigation, CustomizeEnablingRulesAndButtons) {
  ASSERT_TRUE(Start());
  wizard_.Open(kCustomizePage);
  FakePage& page = wizard_.Current();
  EXPECT_EQ(page.buttons, WizardButtons::kBackOnly);
  ASSERT_EQ(page[kExtensionList].lines.size(), 2u);
  EXPECT_EQ(page[kExtensionList].lines[1], "Remove .qb5");
  EXPECT_EQ(page[kExtensionList].selection, 0);

  // Every step ticks a box and clears it again. The second click must bring back the starting
  // state, with Next disabled, because the following step relies on it.
  struct Step {
    int32_t box;
    int32_t disabled;  // the control the box switches off
  } steps[] = {{kRuntimeBox, kExtensionBox},
               {kKioskBox, kMenusBox},
               {kMenusBox, kKioskBox},
               {kExtensionBox, kRuntimeBox}};
  for (const Step& s : steps) {
    page.Click(s.box);
    EXPECT_FALSE(page[s.disabled].enabled) << s.box;
    EXPECT_EQ(page.buttons, WizardButtons::kBackNext);
    page.Click(s.box);
    EXPECT_TRUE(page[s.disabled].enabled) << s.box;
    EXPECT_EQ(page.buttons, WizardButtons::kBackOnly);
  }
  // The runtime box switches off the extension list besides the extension box. The click after the
  // check undoes it, so the list can be used below.
  page.Click(kRuntimeBox);
  EXPECT_FALSE(page[kExtensionList].enabled);
  page.Click(kRuntimeBox);

  // Choosing "Remove .qb5" turns the extension choice on and the runtime box off.
  page.Choose(kExtensionList, 1);
  EXPECT_TRUE(page[kExtensionBox].checked);
  EXPECT_FALSE(page[kRuntimeBox].enabled);
  EXPECT_EQ(page.buttons, WizardButtons::kBackNext);
}

TEST_F(Navigation, CustomizeStoresTheExtensionChoice) {
  ASSERT_TRUE(Start());
  wizard_.Open(kCustomizePage);
  FakePage& page = wizard_.Current();
  page.Choose(kExtensionList, 1);
  page.Send(PageEventKind::kLeaving);
  EXPECT_EQ(Solution().extensionMode, kExtensionRemove);
  // Stored text starts with a length byte, so the characters begin at index 1.
  EXPECT_STREQ(reinterpret_cast<const char*>(Solution().extensionTyped + 1), "qb5");

  // Activating the page again has to rebuild the box and the list from the solution, not from what
  // the controls last showed.
  page.Send(PageEventKind::kActivated);
  EXPECT_TRUE(page[kExtensionBox].checked);
  EXPECT_EQ(page[kExtensionList].selection, 1);
  // Clearing the box resets both stored values: the mode goes back to keep and the extension to
  // USR.
  page.Click(kExtensionBox);
  page.Send(PageEventKind::kLeaving);
  EXPECT_EQ(Solution().extensionMode, kExtensionKeep);
  EXPECT_STREQ(reinterpret_cast<const char*>(Solution().extensionTyped + 1), "USR");
}

TEST_F(Navigation, StoredModeAndCustomScriptShowOnActivation) {
  ASSERT_TRUE(Start());
  // As an options file leaves them: "Remove" and a custom About script.
  Solution().extensionMode = kExtensionRemove;
  // A length of 1 and one byte of content make the id non-empty. The test leaves customMenus
  // alone, so activation must set it from this id.
  AboutScriptId()[0] = 1;
  AboutScriptId()[1] = 9;
  wizard_.Open(kCustomizePage);
  FakePage& page = wizard_.Current();
  EXPECT_TRUE(page[kMenusBox].checked);
  EXPECT_FALSE(page[kKioskBox].enabled);
  EXPECT_EQ(Solution().customMenus, 1);
  // The list shows the stored mode, so leaving keeps "Remove".
  EXPECT_EQ(page[kExtensionList].selection, 1);
  page.Send(PageEventKind::kLeaving);
  EXPECT_EQ(Solution().extensionMode, kExtensionRemove);
}

// If the usual rule applied here, each box would disable the other and neither could be cleared.
// Both therefore stay enabled when the page opens with both on.
TEST_F(Navigation, KioskAndCustomMenusBothOnStayChangeable) {
  ASSERT_TRUE(Start());
  KioskMode() = 1;
  Solution().customMenus = 1;
  wizard_.Open(kCustomizePage);
  FakePage& page = wizard_.Current();
  EXPECT_TRUE(page[kKioskBox].checked && page[kMenusBox].checked);
  EXPECT_TRUE(page[kKioskBox].enabled && page[kMenusBox].enabled);
  // Once one of them is cleared, the usual rule holds again.
  page.Click(kKioskBox);
  EXPECT_TRUE(page[kMenusBox].enabled);
  // Click ignores the enabled state, so kiosk mode comes on again while the menus box is still
  // checked. This time the menus box is disabled, unlike after activation.
  page.Click(kKioskBox);
  EXPECT_FALSE(page[kMenusBox].enabled);
}
