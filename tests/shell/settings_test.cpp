/*
 * Stores raw settings, runs Start or ReadSettings, and checks what reaches the shell state and the
 * binding key. A raw write takes effect at the next read, so the tests write first and read
 * afterwards. The fixture clears the raw settings before and after each test, which keeps one
 * test's values out of the next.
 */
#include "services/settings.h"
#include "shell/read_settings.h"

#include "raw_settings.h"
#include "common/app_test_env.h"
#include "solution/solution_state.h"

class Settings : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    ClearRawSettings();
  }
  void TearDown() override {
    AppTest::TearDown();
    ClearRawSettings();
  }
  // Byte 0 of the key is its length and the characters start at byte 1, so no terminating zero is
  // needed.
  std::string BindingKey() const {
    const uint8_t* key = Solution().bindingKey;
    return std::string(reinterpret_cast<const char*>(key + 1), key[0]);
  }
};

TEST_F(Settings, AFirstStartShowsTheWelcomePageAndKeepsTheBuiltInKey) {
  ASSERT_TRUE(Start());
  EXPECT_EQ(Shell().welcome, 1);
  EXPECT_EQ(BindingKey(), "908172");
  SettingValue value;
  EXPECT_TRUE(ReadSettingValue("ShowWelcome", &value)) << "the settings place was made";
  EXPECT_EQ(value.kind, SettingKind::kMissing);
}

TEST_F(Settings, OnlyTheLowestByteOfADwordCounts) {
  const struct {
    // 256 is 0x100, whose lowest byte is 0, so it reads as off. 0x1FF leaves 0xFF, which shows
    // that the byte is kept whole and not reduced to 1.
    uint32_t stored;
    uint8_t welcome;
  } cases[] = {{0, 0}, {1, 1}, {256, 0}, {0x1FF, 0xFF}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    ClearRawSettings();
    WriteRawDwordSetting("ShowWelcome", c.stored);
    ReadSettings();
    EXPECT_EQ(Shell().welcome, c.welcome);
  }
}

TEST_F(Settings, AWelcomeValueStoredAsTextIsIgnored) {
  WriteRawStringSetting("ShowWelcome", "0");
  ASSERT_TRUE(Start());
  EXPECT_EQ(Shell().welcome, 1);
}

TEST_F(Settings, ATeamSetsItsOwnDefaultBindingKey) {
  WriteRawStringSetting("DefaultBindingKey", "4242-team-key-longer-than-thirty-one");
  ASSERT_TRUE(Start());
  EXPECT_EQ(BindingKey(), "4242-team-key-longer-than-thirt");  // 31 characters
}

TEST_F(Settings, TheWelcomeChoiceIsWrittenBack) {
  ASSERT_TRUE(WriteSettingDword("ShowWelcome", 0));
  ReadSettings();
  EXPECT_EQ(Shell().welcome, 0);
  ASSERT_TRUE(WriteSettingDword("ShowWelcome", 1));
  ReadSettings();
  EXPECT_EQ(Shell().welcome, 1);
}
