// The game-running check over a Tool Help snapshot: a copy of a small program
// that only sleeps, started under the game's name in letters of another case;
// and the hardware thread count, which Windows gives as the machine's.
#include <windows.h>

#include <gtest/gtest.h>

#include <thread>

#include "platform/locations.h"
#include "platform/processes.h"
#include "tests/support/child_process.h"
#include "tests/support/test_support.h"

namespace vt4 {
namespace {

class RunningProgram : public testing::Test {
protected:
    bool Start(const std::wstring& name) {
        const std::wstring copy = dir_ / test::Narrow(name);
        const std::wstring sleeper = platform::ModuleDirectory() + L"\\vt4sleeper.exe";
        if (!CopyFileW(sleeper.c_str(), copy.c_str(), TRUE)) return false;
        std::wstring commandLine = L"\"" + copy + L"\"";
        STARTUPINFOW startup = {};
        startup.cb = sizeof startup;
        return CreateProcessW(copy.c_str(), commandLine.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                              dir_.path().c_str(), &startup, &process_) != 0;
    }
    void Stop() {
        if (!process_.hProcess) return;
        TerminateProcess(process_.hProcess, 0);
        WaitForSingleObject(process_.hProcess, 10000);
        CloseHandle(process_.hThread);
        CloseHandle(process_.hProcess);
        process_ = {};
    }
    void TearDown() override { Stop(); }

    test::TempDir dir_;
    PROCESS_INFORMATION process_ = {};
};

TEST_F(RunningProgram, FoundByNameIgnoringCaseUntilItEnds) {
    ASSERT_FALSE(platform::IsProcessRunning(L"VT4Hire.exe"));
    ASSERT_TRUE(Start(L"vt4hire.EXE"));
    EXPECT_TRUE(platform::IsProcessRunning(L"VT4Hire.exe"));
    EXPECT_TRUE(platform::IsProcessRunning(L"VT4HIRE.EXE"));
    EXPECT_FALSE(platform::IsProcessRunning(L"VT4Hire"));  // the whole name
    EXPECT_FALSE(platform::IsProcessRunning(L"VT4Hire.exe2"));
    EXPECT_FALSE(platform::IsProcessRunning(L"T4Hire.exe"));
    Stop();
    EXPECT_FALSE(platform::IsProcessRunning(L"VT4Hire.exe"));
}

TEST_F(RunningProgram, OtherNamesDoNotCount) {
    ASSERT_TRUE(Start(L"VT4Hire-setup.exe"));
    EXPECT_FALSE(platform::IsProcessRunning(L"VT4Hire.exe"));
    EXPECT_TRUE(platform::IsProcessRunning(L"vt4hire-SETUP.exe"));
}

// A crash-test child that stops half way while it ends itself (as one can
// under Wine) is ended by its parent with the status it was ending with; the
// stand-in would otherwise end with 0 after a minute.
// Windows keeps the machine's own count of hardware threads.
TEST(Win32Process, HardwareThreadsIsWhatTheMachineRunsAndAtLeastOne) {
    const unsigned reported = std::thread::hardware_concurrency();
    EXPECT_EQ(platform::HardwareThreads(), reported == 0 ? 1u : reported);
}

TEST(ChildProcess, AChildStuckWhileEndingItselfIsEndedWithItsStatus) {
    int exitCode = -1;
    ASSERT_TRUE(
        test::RunChildProcess(platform::ModuleDirectory() + L"\\vt4sleeper.exe", {L"--stuck-ending", L"99"}, exitCode));
    EXPECT_EQ(exitCode, 99);
}

}  // namespace
}  // namespace vt4
