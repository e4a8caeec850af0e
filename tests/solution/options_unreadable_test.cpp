// An options file that cannot be read: on the command line (every unattended start) a failed
// start that names the file and the cause; dropped onto the files page, an empty file as it
// always was.
#include <string>

#include "common/app_test_env.h"
#include "solution/file_list.h"
#include "solution/options_file.h"
#include "solution/solution_state.h"

namespace {

class OptionsUnreadable : public AppTest {
 protected:
  bool Shown(const std::string& text) const {
    for (const CapturedMessage& m : messages_) {
      if (m.text == text) {
        return true;
      }
    }
    return false;
  }
  std::string Messages() const {
    std::string all;
    for (const CapturedMessage& m : messages_) {
      all += m.text + "\n";
    }
    return all;
  }
};

// Another program holds the file and shares it with nobody, so the reader's open fails.
TEST_F(OptionsUnreadable, AFileThatCannotBeOpenedRefusesTheStartOnlyFromTheCommandLine) {
  const std::string sales = MakeDatabase("Sales.qb5");
  const std::string options =
      WriteData("options.txt", "Primary File=" + sales + "\r\nKiosk Mode=1\r\n");
  ASSERT_TRUE(Start());
  FileSpec spec;
  MakeFileEntry(options.c_str(), &spec);
  OSHandle held = kInvalidHandle;
  ASSERT_EQ(OSOpen(&spec, &held, kOpenReadWrite), kNoErr);

  ReadOptionsFile(nullptr, options.c_str(), UnreadableOptions::kReadAsEmpty);
  EXPECT_EQ(Solution().startRefused, 0) << "the files page reads it as empty";
  EXPECT_EQ(Solution().fileCount, 0);
  EXPECT_TRUE(messages_.empty()) << Messages();

  ReadOptionsFile(nullptr, options.c_str(), UnreadableOptions::kRefuseStart);
  EXPECT_EQ(OSClose(held), kNoErr);
  EXPECT_EQ(Solution().startRefused, 1);
  EXPECT_EQ(Solution().fileCount, 0);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].text.rfind("\"" + options + "\" cannot be used: ", 0), 0u)
      << messages_[0].text;
  EXPECT_NE(messages_[0].text.find("(error "), std::string::npos) << messages_[0].text;
}

TEST_F(OptionsUnreadable, AFileThatIsGoneRefusesTheStartFromTheCommandLine) {
  ASSERT_TRUE(Start());
  const std::string gone = DataPath("gone.txt");
  ReadOptionsFile(nullptr, gone.c_str(), UnreadableOptions::kRefuseStart);
  EXPECT_EQ(Solution().startRefused, 1);
  EXPECT_TRUE(Shown("\"" + gone + "\" cannot be used: a file was not found (error -43)."))
      << Messages();
  // No options file at all is no failure.
  Solution().startRefused = 0;
  ReadOptionsFile(nullptr, "", UnreadableOptions::kRefuseStart);
  EXPECT_EQ(Solution().startRefused, 0);
}

}  // namespace
