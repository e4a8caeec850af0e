// The solution files page: adding, dropping, removing and renaming, the duplicate-name
// rule and the rename dialog's cleaning.
#include <gtest/gtest.h>

#include "solution/solution_extension.h"
#include "wizard/files_page.h"
#include "wizard_test_env.h"

namespace {
constexpr int32_t kAddButton = IDC_BUTTON_1;
constexpr int32_t kRemoveButton = IDC_BUTTON_2;
constexpr int32_t kRenameButton = IDC_BUTTON_3;
constexpr int32_t kList = IDC_LIST_1;
}  // namespace

class FilesPage : public WizardTest {
 protected:
  // Goes straight to the files page, so its created and activated events run without the pages
  // before it.
  FakePage& OpenPage() {
    wizard_.Open(kFilesPage);
    return wizard_.Current();
  }
};

TEST_F(FilesPage, EmptyListKeepsNextDisabledUntilADatabaseIsAdded) {
  const std::string sales = MakeDatabase("Sales.qb5");
  const std::string notes = WriteData("notes.txt", "just text\n");
  ASSERT_TRUE(Start());
  FakePage& page = OpenPage();
  EXPECT_EQ(page.tabStops, (std::vector<int32_t>{103, 250}));
  EXPECT_TRUE(page.acceptsDrops);
  EXPECT_EQ(page.buttons, WizardButtons::kBackOnly);
  EXPECT_FALSE(page[kRemoveButton].enabled);

  // Cancelled, not a database, then a database; the second time it is already in.
  page.openFileAnswers = {"", notes, sales, sales};
  // Three presses use up the cancel, the text file and the first Sales.qb5. The fourth answer
  // stays queued for the press further down, after the single line has been checked.
  for (int i = 0; i < 3; ++i) {
    page.Press(kAddButton);
  }
  EXPECT_TRUE(messages_.empty());
  ASSERT_EQ(page[kList].lines.size(), 1u);
  // A line has three columns split by tabs: the file's name, its new name and its path. Two tabs
  // in a row mean that there is no new name.
  EXPECT_EQ(page[kList].lines[0], "Sales.qb5\t\t" + sales);
  EXPECT_EQ(page.buttons, WizardButtons::kBackNext);
  page.Press(kAddButton);
  EXPECT_EQ(page[kList].lines.size(), 1u);
  EXPECT_EQ(Solution().fileCount, 1);

  page.Send(PageEventKind::kLeaving);
  EXPECT_FALSE(page.acceptsDrops);
}

// The duplicate rule compares the names the files will end up with, so a new name can collide with
// the unchanged name of another entry.
TEST_F(FilesPage, RenamingToAnotherFilesNameBlocksNextUntilUndone) {
  const std::string sales = MakeDatabase("Sales.qb5");
  const std::string orders = MakeDatabase("Orders.qb5");
  ASSERT_TRUE(Start({sales, orders}));
  FakePage& page = OpenPage();
  EXPECT_EQ(page.buttons, WizardButtons::kBackNext);
  page.Choose(kList, 0);
  EXPECT_TRUE(page[kRenameButton].enabled);

  page.renameUser = TypeName("Orders.qb5");
  // A double click on a line opens the same dialog as the Rename button.
  page.Choose(kList, 0, CommandKind::kDoubleClicked);
  EXPECT_EQ(page[kList].lines[0], "Sales.qb5\tOrders.qb5\t" + sales);
  EXPECT_EQ(RenamedNameOf(0), "Orders.qb5");
  // Giving one file a new name also turns on the solution's rename option.
  EXPECT_EQ(Solution().renameFiles, 1);
  EXPECT_EQ(page.buttons, WizardButtons::kBackOnly);

  // Case differences still collide; the own name takes the rename back.
  page.renameUser = TypeName("ORDERS.QB5");
  page.Press(kRenameButton);
  EXPECT_EQ(page.buttons, WizardButtons::kBackOnly);
  // Typing the file's own name stores an empty new name, not a copy of it. This comparison minds
  // case, unlike the duplicate rule, which is why "SALES.qb5" below is kept as a rename.
  page.renameUser = TypeName("Sales.qb5");
  page.Press(kRenameButton);
  EXPECT_EQ(RenamedNameOf(0), "");
  EXPECT_EQ(page.buttons, WizardButtons::kBackNext);
  // A change of case only is a rename.
  page.renameUser = TypeName("SALES.qb5");
  page.Press(kRenameButton);
  EXPECT_EQ(RenamedNameOf(0), "SALES.qb5");

  // Cancel leaves everything as it was.
  page.renameUser = [](FakePage&) { return false; };
  page.Press(kRenameButton);
  EXPECT_EQ(RenamedNameOf(0), "SALES.qb5");

  page.Send(PageEventKind::kLeaving);
  EXPECT_EQ(Solution().fileCount, 2);
  EXPECT_EQ(EntryNameOf(1), "Orders.qb5");
  EXPECT_EQ(RenamedNameOf(0), "SALES.qb5");
}

TEST_F(FilesPage, RenameDialogCleansAndAdaptsTheName) {
  // The colon alone turns OK off, since blanks around a name are trimmed: "  Sales  " passes.
  // Blanks only become "_", and a final dot is dropped. Add mode replaces a foreign extension, so
  // "Orders.txt" gives "Orders.qb5"; remove mode ignores case, so "Orders.QB5" gives "Orders". The
  // device name check follows the removal of the extension: "NUL.qb5" ends as "_NUL".
  struct Case {
    int16_t mode;
    const char* typed;
    bool okEnabled;
    const char* stored;
  } cases[] = {
      {kExtensionKeep, "  My:File  ", false, ""},
      {kExtensionKeep, "  Sales  ", true, "Sales"},
      {kExtensionKeep, "   ", true, "_"},
      {kExtensionKeep, "Trailing.", true, "Trailing"},
      {kExtensionAdd, "Orders", true, "Orders.qb5"},
      {kExtensionAdd, "Orders.txt", true, "Orders.qb5"},
      {kExtensionRemove, "Orders.qb5", true, "Orders"},
      {kExtensionRemove, "Orders.QB5", true, "Orders"},
      // Device names cannot become file names of the solution folder.
      {kExtensionKeep, "con", true, "_con"},
      {kExtensionRemove, "NUL.qb5", true, "_NUL"},
  };
  const std::string sales = MakeDatabase("Sales.qb5");
  ASSERT_TRUE(Start({sales}));
  FakePage& page = OpenPage();
  for (const Case& c : cases) {
    Solution().extensionMode = c.mode;
    // Mode and extension are set as a pair: USR goes with keep, and qb5 is what the add and remove
    // cases gain or lose.
    SetSolutionExtension(c.mode == kExtensionKeep ? "USR" : "qb5");
    bool ok = false;
    page.renameUser = [&](FakePage& dialog) {
      EXPECT_EQ(dialog[kWindowCaption].text, "Rename \"Sales.qb5\"");
      EXPECT_EQ(dialog[IDC_EDIT_1].limit, 255);
      // The dialog's page number is 0, so no change event would reach a handler. The text is
      // therefore put in directly and UpdateRenameDialog called by hand to work out whether OK is
      // enabled.
      dialog[IDC_EDIT_1].text = c.typed;
      UpdateRenameDialog(dialog);
      ok = dialog[1].enabled;
      // True stands for pressing OK, but AskNewName still cancels when the button is disabled, as
      // in the first case.
      return true;
    };
    // Clear any earlier rename first so that the dialog opens on the current name.
    page.Choose(kList, 0);
    page.Press(kRenameButton);
    EXPECT_EQ(ok, c.okEnabled) << c.typed;
    // A refused name is not compared, because the entry then keeps whatever new name it had.
    if (c.okEnabled) {
      EXPECT_EQ(RenamedNameOf(0), c.stored) << c.typed;
    }
  }
}

// The dialog's limit lets 255 characters in, but 254 are stored. The second check makes sure that
// leaving the page does not change the name again.
TEST_F(FilesPage, ALongestNewNameFitsItsSlot) {
  const std::string sales = MakeDatabase("Sales.qb5");
  ASSERT_TRUE(Start({sales}));
  FakePage& page = OpenPage();
  page.Choose(kList, 0);
  page.renameUser = TypeName(std::string(255, 'n'));
  page.Press(kRenameButton);
  EXPECT_EQ(RenamedNameOf(0), std::string(254, 'n'));
  page.Send(PageEventKind::kLeaving);
  EXPECT_EQ(RenamedNameOf(0), std::string(254, 'n'));
}

TEST_F(FilesPage, RemovingSelectsTheLineAtTheSamePlace) {
  const std::string a = MakeDatabase("A.qb5");
  const std::string b = MakeDatabase("B.qb5");
  const std::string c = MakeDatabase("C.qb5");
  ASSERT_TRUE(Start({a, b, c}));
  FakePage& page = OpenPage();
  page.Choose(kList, 2);
  page.Press(kRemoveButton);
  ASSERT_EQ(page[kList].lines.size(), 2u);
  EXPECT_EQ(page[kList].selection, 1);
  page.Choose(kList, 0);
  page.Press(kRemoveButton);
  EXPECT_EQ(page[kList].selection, 0);
  // Six characters cover "B.qb5" and its tab, which leaves the path out of the comparison.
  EXPECT_EQ(page[kList].lines[0].substr(0, 6), "B.qb5\t");
  page.Press(kRemoveButton);
  EXPECT_TRUE(page[kList].lines.empty());
  EXPECT_EQ(page[kList].selection, -1);
  EXPECT_FALSE(page[kRemoveButton].enabled);
  EXPECT_FALSE(page[kRenameButton].enabled);
  EXPECT_EQ(page.buttons, WizardButtons::kBackOnly);
  page.Press(kRemoveButton);  // nothing selected: nothing happens
  EXPECT_EQ(Solution().fileCount, 0);
}

// The solution holds two entries for one path while the list shows one line, so the two counts
// differ. Removing that line takes out a single entry; the other one then fills the line and no
// longer collides.
TEST_F(FilesPage, DatabaseNamedTwiceShowsOneLineAndBlocksNext) {
  const std::string sales = MakeDatabase("Sales.qb5");
  ASSERT_TRUE(Start({sales, sales}));
  ASSERT_EQ(Solution().fileCount, 2);
  FakePage& page = OpenPage();
  EXPECT_EQ(page[kList].lines.size(), 1u);
  EXPECT_EQ(page.buttons, WizardButtons::kBackOnly);
  page.Choose(kList, 0);
  page.Press(kRemoveButton);
  EXPECT_EQ(Solution().fileCount, 1);
  EXPECT_EQ(page[kList].lines.size(), 1u);
  EXPECT_EQ(page.buttons, WizardButtons::kBackNext);
}

TEST_F(FilesPage, DroppedFilesAddDatabasesAndReadOptionsFiles) {
  const std::string a = MakeDatabase("A.qb5");
  const std::string b = MakeDatabase("B.qb5");
  const std::string options = WriteData("Mine Options.txt", "Kiosk Mode=1\r\nRemove Access=1\r\n");
  ASSERT_TRUE(Start());
  FakePage& page = OpenPage();
  // The options file stands between the databases to show that reading it does not end the
  // handling of the drop: B is still added.
  page.Drop({a, options, b});
  EXPECT_EQ(page[kList].lines.size(), 2u);
  EXPECT_EQ(KioskMode(), 1);
  EXPECT_EQ(Solution().removeAccess, 1);
  EXPECT_EQ(page.buttons, WizardButtons::kBackNext);
}

TEST_F(FilesPage, DroppedJunkChangesNothing) {
  const std::string a = MakeDatabase("A.qb5");
  std::string junk(5000, '\0');
  // A fixed formula gives the same junk in every run: 7, 138, 13 and so on. As 131 is odd, all 256
  // byte values occur before the sequence repeats.
  for (size_t i = 0; i < junk.size(); ++i) {
    junk[i] = static_cast<char>((i * 131 + 7) % 256);
  }
  const std::string noise = WriteData("noise.bin", junk);
  // The name ends like a database but the content is one repeated byte, so the extension alone
  // must not get a file into the list.
  const std::string damaged = WriteData("Damaged.qb5", std::string(3000, '\x5a'));
  ASSERT_TRUE(Start({a}));
  FakePage& page = OpenPage();
  page.Drop({noise, damaged, DataPath("missing.qb5")});
  ASSERT_EQ(page[kList].lines.size(), 1u);
  EXPECT_EQ(Solution().fileCount, 1);
  EXPECT_EQ(KioskMode(), 0);
  EXPECT_EQ(Solution().createRuntime, 0);
  // Only the missing file is reported.
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].caption, "Caution");
  // Only the end of the path is compared, since the folder before it depends on the test run.
  EXPECT_NE(messages_[0].text.find("missing.qb5\" cannot be opened."), std::string::npos);
}
