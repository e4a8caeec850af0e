// A fixture for tests that read an options file: the warnings the reader gives are kept in
// `warnings_` (in their order), and the sink and the refusing of the start are put back after
// each test, so that no test sees another's warnings.
#pragma once

#include <string>
#include <vector>

#include "common/app_test_env.h"
#include "services/warnings.h"

class OptionsFileTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    SetWarningSink(Collect, &warnings_);
  }
  void TearDown() override {
    SetWarningSink(nullptr, nullptr);
    SetWarningsRefuseStart(false);
    AppTest::TearDown();
  }

  std::vector<std::string> warnings_;
  std::string path_;  // the options file last written

 private:
  static void Collect(void* context, const char* text) {
    static_cast<std::vector<std::string>*>(context)->push_back(text);
  }
};
