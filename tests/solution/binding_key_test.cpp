/*
 * Pins down the byte layout of the options record and of the three extension fields. The key test
 * puts a clear key in the solution description, calls EncodeBindingKey and reads the result out of
 * the record. Start comes first in each test, as it sets up the state they share.
 */
#include "solution/binding_key.h"

#include <cstring>

#include "common/app_test_env.h"
#include "solution/solution_extension.h"
#include "solution/solution_state.h"

using OptionsRecord = AppTest;

TEST_F(OptionsRecord, StartsZeroExceptItsCount) {
  ASSERT_TRUE(Start());
  const uint8_t* record = Solution().optionsRecord;
  EXPECT_EQ(record[0], 89);
  for (int i = 1; i < kOptionsRecordLength; ++i) {
    EXPECT_EQ(record[i], 0) << i;
  }
}

TEST_F(OptionsRecord, TheKeyIsStoredAsARunningXorWithItsCheckSum) {
  ASSERT_TRUE(Start());
  SolutionDescription& s = Solution();
  StoreCountedField(s.bindingKey, 31, reinterpret_cast<const uint8_t*>("AB"), 2, true);
  EncodeBindingKey();
  const uint8_t* r = s.optionsRecord;
  const uint8_t first = kBindingKeySeed ^ 'A';
  // The chain runs over stored bytes: 'B' is XORed with the byte stored for 'A', not with the seed
  // again.
  const uint8_t second = static_cast<uint8_t>(first ^ 'B');
  EXPECT_EQ(r[2], 2);
  EXPECT_EQ(r[3], first);
  EXPECT_EQ(r[4], second);
  EXPECT_EQ(r[5], 0);
  // The sum takes in the length byte and the encoded characters, not the clear ones. It lies high
  // byte first at offset 34, straight after the 31 character places at 3 to 33.
  const uint32_t sum = 2u + first + second;
  const uint8_t big[4] = {static_cast<uint8_t>(sum >> 24), static_cast<uint8_t>(sum >> 16),
                          static_cast<uint8_t>(sum >> 8), static_cast<uint8_t>(sum)};
  EXPECT_EQ(std::memcmp(r + 34, big, 4), 0);
  EXPECT_EQ(r[0], 89) << "the rest of the record is untouched";

  // An empty key clears what a longer one left: offsets 2 to 37 all 0.
  s.bindingKey[0] = 0;
  EncodeBindingKey();
  for (int i = 2; i < 38; ++i) {
    EXPECT_EQ(r[i], 0) << i;
  }
}

TEST_F(OptionsRecord, TheExtensionIsHeldInThreeForms) {
  ASSERT_TRUE(Start());
  SolutionDescription& s = Solution();
  SetSolutionExtension("U");
  // The count of 8 covers the dot and three characters at two bytes each, low byte first; unused
  // places stay zero.
  const uint8_t wideOne[9] = {8, '.', 0, 'U', 0, 0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(s.extensionWide, wideOne, 9), 0);
  SetSolutionExtension("USRX");
  EXPECT_EQ(s.extensionTyped[0], 3);
  EXPECT_STREQ(reinterpret_cast<const char*>(s.extensionTyped + 1), "USR");
  EXPECT_EQ(s.extensionEngine[0], 3);
  const uint8_t wide[9] = {8, '.', 0, 'U', 0, 'S', 0, 'R', 0};
  EXPECT_EQ(std::memcmp(s.extensionWide, wide, 9), 0);
}
