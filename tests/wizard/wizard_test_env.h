// A started program (common/app_test_env.h's AppTest: its own folder, settings, captured messages
// and databases made by the engine) with a fake wizard over the real page logic.
#pragma once

#include <string>

#include "builder/driver/build_clock.h"
#include "common/app_test_env.h"
#include "fake_page.h"
#include "fslayer/counted_string.h"
#include "resources/resource.h"
#include "solution/file_list.h"
#include "solution/solution_state.h"
#include "wizard/rename_dialog.h"
#include "wizard/wizard_state.h"

class WizardTest : public AppTest {
 protected:
  void TearDown() override {
    DisposeScriptList();
    SetBuildClock(nullptr);
    AppTest::TearDown();
  }

  // A clock that runs a second per reading, so the build's minimum waits cost nothing.
  static uint32_t FastClock() {
    static uint32_t now = 0;
    return now += 1000;
  }
  static void SetBuildClockForTests() { SetBuildClock(FastClock); }

  // What the user of the rename dialog does: types `name` and presses OK.
  static std::function<bool(FakePage&)> TypeName(const std::string& name) {
    return [name](FakePage& dialog) {
      dialog[IDC_EDIT_1].text = name;
      UpdateRenameDialog(dialog);
      return true;
    };
  }

  static std::string SolutionNameText() {
    const uint8_t* n = Solution().solutionName;
    return std::string(reinterpret_cast<const char*>(n + 1), n[0]);
  }
  static std::string RenamedNameOf(int32_t index) {
    const RenamedName& r = LockRenamedNames()[index];
    std::string text(reinterpret_cast<const char*>(r.text + 1), r.text[0]);
    UnlockRenamedNames();
    return text;
  }
  static std::string EntryNameOf(int32_t index) {
    const uint8_t* n = LockEntries()[index].name;
    std::string text(reinterpret_cast<const char*>(n + 1), n[0]);
    UnlockEntries();
    return text;
  }
  bool MessageShown(const std::string& text) const {
    for (const CapturedMessage& m : messages_) {
      if (m.text == text) {
        return true;
      }
    }
    return false;
  }

  FakeWizard wizard_;
};
