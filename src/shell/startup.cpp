#include "shell/startup.h"

#include <cstring>

#include "builder/driver/build_driver.h"
#include "engine/vorm.h"
#include "fslayer/file_ops.h"
#include "log/error_log.h"
#include "resources/resource.h"
#include "resources/strings.h"
#include "services/user_message.h"
#include "shell/engine_hooks.h"
#include "shell/read_settings.h"
#include "shell/system_support.h"
#include "solution/build_hand_off.h"
#include "solution/solution_state.h"

namespace {

constexpr int16_t kEngineIds = 200;

void RefuseOldSystem() {
  char caption[64];
  char text[256];
  LoadResourceString(IDS_ERROR, caption, sizeof caption);
  LoadResourceString(IDS_NEEDS_NEWER_SYSTEM, text, sizeof text);
  UserMessage message;
  message.icon = MessageIcon::kError;
  message.caption = caption;
  message.text = text;
  ShowUserMessage(nullptr, message);
}

// Input may come as one text or as counted arguments. Null, "" and a count of 0 or less all stand
// for nothing given.
bool IsEmpty(const CommandLine& commandLine) {
  return (commandLine.text == nullptr || commandLine.text[0] == 0) &&
         commandLine.argumentCount <= 0;
}

}  // namespace

bool InitApplication(void* instance, const CommandLine& commandLine,
                     const StartupChoices& choices) {
  if (!IsSupportedSystem()) {
    RefuseOldSystem();
    return false;
  }
  ShellState& shell = Shell();
  shell.instance = instance;
  shell.commandLine = commandLine;
  InstallEngineHooks();
  // The options file read from the command line below may start a build.
  BuildHandOff build;
  build.finishSolution = FinishSolution;
  build.showBuildError = ShowBuildError;
  SetBuildHandOff(choices.build != nullptr ? *choices.build : build);
  Solution().location.directory[0] = 0;

  StartComponentLibrary();  // shortcut resolution needs it
  OSInitSupport(ShellQuitRoutine, nullptr);
  // No message and nothing undone when a layer does not start: the program just ends.
  if (!InitCachePart1() || !InitVORM(kEngineIds) || !InitCachePart2()) {
    return false;
  }
  SetSolutionDefaults();
  ReadSettings();
  if (!AllocateFileList()) {
    return false;
  }
  if (!choices.keepNoLog) {
    OpenProcessErrorLog();
  }
  if (IsEmpty(commandLine)) {
    return true;
  }
  TakeCommandLine(commandLine);
  return true;
}

void DisposeApplication(void (*disposeWindowParts)()) {
  ErrorLogState& log = ErrorLog();
  // Does nothing when a build has stopped the log already.
  (void)StopErrorLog(Solution().autoBuild != 0, &log.spec,
                     &log.reference);  // the log's own failure leaves the build's outcome as it is
  DisposeVORM();
  DisposeCache();
  OSStopSupport();
  StopComponentLibrary();
  if (disposeWindowParts != nullptr) {
    disposeWindowParts();
  }
  DisposeSolution();
}
