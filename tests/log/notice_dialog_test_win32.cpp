// The Windows program's resources carry the notice dialog and the string table; the test
// program links the same compiled resources.
#include <windows.h>

#include <gtest/gtest.h>

#include "resources/resource.h"
#include "resources/strings.h"

TEST(NoticeResources, TheNoticeDialogAndItsTextAreInTheModule) {
  EXPECT_NE(FindResourceA(nullptr, MAKEINTRESOURCEA(IDD_ERROR_LOG_NOTICE), RT_DIALOG), nullptr);
  char text[260];
  EXPECT_GT(LoadResourceString(IDS_LOG_NOTICE, text, sizeof text), 0);
  EXPECT_GT(LoadResourceString(IDS_CANNOT_OPEN, text, sizeof text), 0);
  EXPECT_STREQ(text, "\"%hs\" cannot be opened.") << "quotes survive the resource compiler";
}
