// End to end in the Windows build: the writer stamps the real stand-in runtime into a
// folder beside a primary file made by the engine, and the runtime, started with --check,
// reports what it found there.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "builder/runtime/runtime_writer.h"
#include "engine/vorm.h"
#include "runtime_test_folder.h"

namespace {

// A counted key path: 4 bytes follow, made of the one-byte components 2 and 77, each behind its
// own length of 1.
constexpr uint8_t kOptionsRecordKeyPath[] = {4, 1, 2, 1, 77};

struct RunResult {
  // Keeps this value when the pipe or the process could not be made, so neither expected status, 0
  // or 1, matches by accident.
  DWORD exitCode = 0xFFFFFFFF;
  std::string output;
};

// Runs the program with its standard output and error sent into one pipe, and gives back that text
// with the exit status. A failure to start shows only as the untouched default result.
RunResult RunAndCapture(const std::string& program, const std::string& arguments) {
  RunResult result;
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) {
    return result;
  }
  // The pipe was made inheritable for the child, which needs the write end alone, so the read end
  // is taken out of inheritance.
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = writeEnd;
  startup.hStdError = writeEnd;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  std::string commandLine = "\"" + program + "\" " + arguments;
  PROCESS_INFORMATION process = {};
  const BOOL started = CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                                      0, nullptr, nullptr, &startup, &process);
  // The parent's copy of the write end must go before reading starts: while it is open the pipe
  // never reports its end, and the loop below would still wait after the child has exited.
  CloseHandle(writeEnd);
  if (started) {
    char buffer[512];
    DWORD got = 0;
    while (ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) && got > 0) {
      result.output.append(buffer, got);
    }
    // Comes after the pipe is drained, since a child whose output fills the pipe blocks until
    // someone reads it.
    WaitForSingleObject(process.hProcess, 30000);
    GetExitCodeProcess(process.hProcess, &result.exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  CloseHandle(readEnd);
  return result;
}

class StandInRuntimeCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    PayloadBytes payload;
    // Asked first, so that a build without payloads skips the test before the engine is started.
    if (!FindPayloadBytes(1, &payload)) {
      GTEST_SKIP() << "this build links no payloads";
    }
    OSInitSupport(nullptr, nullptr);
    ASSERT_TRUE(InitCachePart1());
    ASSERT_TRUE(InitVORM(8));
    ASSERT_TRUE(InitCachePart2());
  }
  void TearDown() override {
    DisposeVORM();
    DisposeCache();
  }

  // The setup only points at the values and at the local spec, so both must stay alive until the
  // write call returns.
  void WriteRuntime(RuntimeTestFolder& folder, const RuntimeStampValues& values) {
    FileSpec spec = folder.Spec();
    RuntimeWriterSetup setup;
    setup.values = &values;
    setup.folderSpec = &spec;
    setup.files = StandardPayloadFileOps();
    ASSERT_EQ(WriteRuntimeEngine(&setup), kNoErr);
  }

  // The primary file as the update phase leaves it: the record under [2, 77].
  void MakePrimaryFile(RuntimeTestFolder& folder, const char* name, const uint8_t* record) {
    FileSpec spec = folder.Spec();
    SetCounted(spec.name, name);
    EngineId id = 0;
    LocalGetNewId(&id);
    ASSERT_NE(id, 0);
    OpenFileRecord file;
    ASSERT_EQ(LocalCreate(id, &spec, &file), kNoErr);
    LocalPut(id, kOptionsRecordKeyPath, record, nullptr);
    LocalFreeId(id);
  }

  RunResult Check(RuntimeTestFolder& folder, const std::string& program) {
    return RunAndCapture(folder.Path(program).string(), "--check");
  }
};

TEST_F(StandInRuntimeCheck, AStampedRuntimeFindsItsLibraryAndPrimaryFile) {
  RuntimeTestFolder folder("check");
  const RuntimeStampValues values = SalesSolutionValues();
  WriteRuntime(folder, values);
  MakePrimaryFile(folder, "Sales.ABC", values.optionsRecord);

  const RunResult run = Check(folder, "Sales Solution.EXE");
  EXPECT_EQ(run.exitCode, 0u) << run.output;
  // Including the line end pins the whole value: a name with anything after "Sales Solution" would
  // not be found.
  EXPECT_NE(run.output.find("Solution name: Sales Solution\r\n"), std::string::npos);
  EXPECT_NE(run.output.find("Extension: ABC\r\n"), std::string::npos);
  EXPECT_NE(run.output.find("Stamps agree: yes"), std::string::npos);
  EXPECT_NE(run.output.find("User library: loaded QB_ABC.DLL, its stamps match"),
            std::string::npos);
  EXPECT_NE(run.output.find("Primary file: Sales.ABC, options record matches"), std::string::npos);
  EXPECT_NE(run.output.find("Check: ok"), std::string::npos) << run.output;
}

TEST_F(StandInRuntimeCheck, MismatchesAreReportedWithExitStatusOne) {
  RuntimeTestFolder folder("mismatch");
  const RuntimeStampValues values = SalesSolutionValues();
  WriteRuntime(folder, values);
  uint8_t record[kOptionsRecordSize];
  std::memcpy(record, values.optionsRecord, sizeof record);
  record[39] = 0;  // kiosk mode off in the file, on in the runtime
  MakePrimaryFile(folder, "Sales.ABC", record);
  RunResult run = Check(folder, "Sales Solution.EXE");
  EXPECT_EQ(run.exitCode, 1u);
  EXPECT_NE(run.output.find("options record differs at offset 39"), std::string::npos)
      << run.output;

  // Without its user library the runtime says so.
  ASSERT_TRUE(DeleteFileA(folder.Path("QB_ABC.DLL").string().c_str()));
  // The options record still differs from the first half of the test, so status 1 is expected in
  // any case; the message is what shows that the missing library was noticed.
  run = Check(folder, "Sales Solution.EXE");
  EXPECT_EQ(run.exitCode, 1u);
  EXPECT_NE(run.output.find("User library: QB_ABC.DLL not loaded"), std::string::npos)
      << run.output;
}

// Writes payload 1 to disk as it is, without going through WriteRuntimeEngine, so the program has
// no stamps that could agree.
TEST_F(StandInRuntimeCheck, TheUnstampedRuntimeFailsItsCheck) {
  RuntimeTestFolder folder("unstamped");
  PayloadBytes payload;
  ASSERT_TRUE(FindPayloadBytes(1, &payload));
  const std::string path = folder.Path("Plain.exe").string();
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(file, payload.bytes, payload.size, &written, nullptr);
  // The file was opened for writing without sharing, so Windows would refuse to start the program
  // while this handle is open.
  CloseHandle(file);
  const RunResult run = Check(folder, "Plain.exe");
  EXPECT_EQ(run.exitCode, 1u);
  EXPECT_NE(run.output.find("Stamps agree: no"), std::string::npos) << run.output;
}

}  // namespace
