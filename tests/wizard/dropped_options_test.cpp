// An options file dropped on the files page whose file lines name files that cannot be used:
// without Auto the page shows the messages it always showed, and the "Renamed File" line
// after a skipped file is skipped with it instead of renaming the file before.
#include <gtest/gtest.h>

#include "builder/driver/build_driver.h"
#include "builder/driver/build_state.h"
#include "builder/progress/cancel_check.h"
#include "wizard/files_page.h"
#include "wizard_test_env.h"

namespace {

class DroppedOptions : public WizardTest {
 protected:
  FakePage& OpenPage() {
    wizard_.Open(kFilesPage);
    return wizard_.Current();
  }
};

TEST_F(DroppedOptions, ARenameAfterASkippedFileIsNotGivenToTheFileBefore) {
  const std::string sales = MakeDatabase("Sales.qb5");
  const std::string stock = MakeDatabase("Stock.qb5");
  const std::string empty = WriteData("Customers.qb5", "");
  const std::string options = WriteData(
      "Mine Options.txt", "Primary File=" + sales + "\r\nSecondary File=" + stock +
                              "\r\nSecondary File=" + empty + "\r\nRenamed File=Clients\r\n" +
                              "Secondary File=" + DataPath("Gone.qb5") +
                              "\r\nRenamed File=Lost\r\nAuto=0\r\n");
  ASSERT_TRUE(Start());
  FakePage& page = OpenPage();
  page.Drop({options});
  ASSERT_EQ(Solution().fileCount, 2);
  EXPECT_EQ(EntryNameOf(1), "Stock.qb5");
  EXPECT_EQ(RenamedNameOf(0), "");
  EXPECT_EQ(RenamedNameOf(1), "") << "Stock must not take the name meant for Customers";
  EXPECT_EQ(Solution().renameFiles, 0);
  // The Caution message of the missing file stays as it was; the empty one shows none.
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].text, "\"" + DataPath("Gone.qb5") + "\" cannot be opened.");
  EXPECT_EQ(Solution().startRefused, 0) << "without Auto nothing is started or refused";
}

// An options file with the auto option builds as soon as it is read: that build too hides
// the wizard through the page the file was dropped on, and only that one.
TEST_F(DroppedOptions, AnAutoBuildHidesTheWizardThroughThePage) {
  const std::string sales = MakeDatabase("Sales.qb5");
  const std::string options = WriteData(
      "Mine Options.txt", "Primary File=" + sales + "\r\nSolution Location=" + Dir().string() +
                              kPathSeparator + "\r\nAuto=1\r\n");
  ASSERT_TRUE(Start());
  SetBuildClock(FastClock);
  SetCancelSource([] { return true; });  // the build is cancelled: the wizard stays open
  FakePage& page = OpenPage();
  page.Drop({options});
  SetCancelSource(nullptr);
  EXPECT_EQ(LastBuildOutcome(), kBuildCancelled);
  EXPECT_EQ(page.wizardHidings, 1);
  EXPECT_EQ(page.finishRefusals, 0);
  EXPECT_EQ(Build().wizard, nullptr) << "a build after the drop is not the page's";
}

}  // namespace
