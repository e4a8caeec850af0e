/*
 * Checks that ResultCodeMeaning answers with a non-null pointer for the listed codes and with null
 * for 12345.
 */
#include "fslayer/result_codes.h"

#include <gtest/gtest.h>

TEST(ResultCodes, EveryCodeOfTheListHasAMeaning) {
  for (int code : {0, -1, -37, -39, -43, -45, -54, -108, -120, -128, 14, 220, 10000, 10001, 10002,
                   10021, 10022}) {
    EXPECT_NE(ResultCodeMeaning(code), nullptr) << code;
  }
  EXPECT_EQ(ResultCodeMeaning(12345), nullptr);
}
