// Makes every mutating operation of an install run fail in turn and checks
// that the run either fails and leaves the folder as it found it, or carries
// on past an optional step with a warning.
#include <gtest/gtest.h>

#include <filesystem>

#include "install/install_run.h"
#include "core/types.h"
#include "tests/support/fault_sweep.h"
#include "tests/support/test_support.h"

namespace vt4 {
namespace {

using test::Fault;
using test::Injection;
using test::RunEveryFailurePoint;

void InstallWithMovies(const std::wstring& folder) {
    ASSERT_EQ(RunInstall(folder, test::WithMovies(true), test::Unasked()), RunResult::Success);
}

TEST(InstallFaults, FirstInstallWithMovies) {
    RunEveryFailurePoint({"first install", nullptr, test::WithMovies(true), {}});
}

TEST(InstallFaults, UpdateWithMoviesOn) {
    RunEveryFailurePoint({"update, movies on", InstallWithMovies, test::WithMovies(true), {}});
}

TEST(InstallFaults, UpdateWithMoviesOff) {
    RunEveryFailurePoint({"update, movies off", InstallWithMovies, test::WithMovies(false), {}});
}

// A folder copied from a disc: every file the patch wrote read-only.
void InstalledAndReadOnly(const std::wstring& folder) {
    InstallWithMovies(folder);
    for (const wchar_t* name : {L"/dinput.dll", L"/ddraw.dll", L"/vt4hook.ini", L"/vt4patch-install.ini"})
        test::MakeReadOnly(folder + name);
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(folder + L"/vt4patch-hd")))
        test::MakeReadOnly(entry.path().wstring());
}

TEST(InstallFaults, UninstallOverReadOnlyFiles) {
    RunEveryFailurePoint({"uninstall over read-only files",
                          InstalledAndReadOnly,
                          Components{},
                          {},
                          Injection::Fail,
                          {},
                          test::SweptRun::Uninstall});
}

TEST(InstallFaults, UninstallWithMovies) {
    RunEveryFailurePoint(
        {"uninstall with movies", InstallWithMovies, Components{}, {}, Injection::Fail, {}, test::SweptRun::Uninstall});
}

void UsersOwnHookFiles(const std::wstring& folder) {
    test::WriteText(folder + L"/dinput.dll", "user's dinput");
    test::WriteText(folder + L"/ddraw.dll", "user's ddraw");
    test::WriteText(folder + L"/vt4hook.ini", "[controls]\r\nvt5=1\r\n");
    test::WriteText(folder + L"/vt4hook.ini.vt4patch-backup", "older");
}

TEST(InstallFaults, FirstInstallOverUsersOwnHookFiles) {
    RunEveryFailurePoint({"first install over the user's hook files", UsersOwnHookFiles, Components{}, {}});
}

// A move that has taken place counts as a change even when its flush fails,
// so the rollback undoes it.
TEST(InstallFaults, FlushFailsAfterAMove) {
    RunEveryFailurePoint({"first install", nullptr, test::WithMovies(true), {}}, Fault::FlushAfterMove);
    RunEveryFailurePoint({"update, movies on", InstallWithMovies, test::WithMovies(true), {}}, Fault::FlushAfterMove);
    RunEveryFailurePoint({"first install over the user's hook files", UsersOwnHookFiles, Components{}, {}},
                         Fault::FlushAfterMove);
}

// A temporary file whose flush fails is never moved onto its name: the movies
// are flushed while the next one is written, and the failure of one is found
// only then.
TEST(InstallFaults, FlushOfANewFileFails) {
    RunEveryFailurePoint({"first install", nullptr, test::WithMovies(true), {}}, Fault::NewFileFlush);
}

TEST(InstallFaults, AllocationFailureInAnyOperationOfAFirstInstall) {
    RunEveryFailurePoint({"first install, allocation failure", nullptr, test::WithMovies(true), {}, Injection::Throw});
}

TEST(InstallFaults, AllocationFailureInAnyOperationOfAnUpdate) {
    RunEveryFailurePoint(
        {"update, allocation failure", InstallWithMovies, test::WithMovies(false), {}, Injection::Throw});
}

}  // namespace
}  // namespace vt4
