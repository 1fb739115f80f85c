// Makes every mutating operation of an install run fail in turn and checks
// that the run either fails and leaves the folder as it found it, or carries
// on past an optional step with a warning.
#include <gtest/gtest.h>

#include <functional>
#include <iostream>

#include "install/install_run.h"
#include "core/types.h"
#include "platform/fault.h"
#include "tests/support/test_support.h"

namespace vt4 {
namespace {

using test::LogCapture;
using test::Snapshot;
using test::TempDir;

bool IsBackupName(const std::string& name) { return name.find(".vt4patch-backup") != std::string::npos; }

// What a failed run may leave changed: backups it made (a stale backup moved
// to a numbered name to make room, so long as every earlier backup's bytes
// are still there), an options.ini it created from the template, and removals
// its plan announced (movies switched off).
std::string UnexpectedChanges(const Snapshot& before, const Snapshot& after, bool moviesRemoved) {
    Snapshot expected = before;
    for (const auto& [name, content] : after) {
        if (IsBackupName(name) || (name == "options.ini" && !before.count(name))) expected[name] = content;
    }
    if (moviesRemoved) {
        for (const auto& [name, content] : before)
            if (name.rfind("vt4patch-hd", 0) == 0 && !after.count(name)) expected.erase(name);
    }
    std::string lost;
    for (const auto& [name, content] : before) {
        if (!IsBackupName(name)) continue;
        if (!after.count(name)) expected.erase(name);  // moved to a numbered name, checked below
        bool kept = false;
        for (const auto& [otherName, otherContent] : after) kept = kept || (IsBackupName(otherName) && otherContent == content);
        if (!kept) lost += "lost: the bytes of " + name + "\n";
    }
    return lost + test::DiffSnapshots(expected, after);
}

// How the chosen operation fails: it reports a failure, or an allocation
// inside it throws.
enum class Injection { Fail, Throw };

struct Scenario {
    const char* name;
    std::function<void(const std::wstring&)> prepare;  // brings a fresh folder to the run's starting state
    Components components;
    bool moviesRemoved;
    Injection injection = Injection::Fail;
};

void Prepare(const std::wstring& folder, const std::function<void(const std::wstring&)>& prepare) {
    test::MakeSampleGame(folder);
    if (prepare) {
        LogCapture quiet;
        prepare(folder);
    }
}

void InstallWithMovies(const std::wstring& folder) {
    ASSERT_EQ(RunInstall(folder, true, test::WithMovies(true)), RunResult::Success);
}

// The faults a sweep injects at each of its points in turn.
enum class Fault {
    Operation,       // a mutating operation fails before it starts
    FlushAfterMove,  // a move takes place, then the flush that makes it durable fails
};

void RunEveryFailurePoint(const Scenario& scenario, Fault fault = Fault::Operation) {
    long points = 0;
    {
        TempDir dir;
        Prepare(dir.path(), scenario.prepare);
        LogCapture quiet;
        platform::fault::Reset();
        ASSERT_EQ(RunInstall(dir.path(), true, scenario.components), RunResult::Success);
        points = fault == Fault::Operation ? platform::fault::Count() : platform::fault::Moves();
        platform::fault::Reset();
    }
    ASSERT_GT(points, 0);
    long failedRuns = 0, warnedRuns = 0;
    for (long n = 1; n <= points; ++n) {
        SCOPED_TRACE(std::string(scenario.name) +
                     (fault == Fault::Operation ? ": failing mutating operation " : ": failing the flush of move ") +
                     std::to_string(n));
        TempDir dir;
        Prepare(dir.path(), scenario.prepare);
        const Snapshot before = test::TakeSnapshot(dir.path());

        LogCapture capture;
        platform::fault::Reset();
        if (scenario.injection == Injection::Throw)
            platform::fault::ThrowNth(n);
        else if (fault == Fault::Operation)
            platform::fault::FailNth(n);
        else
            platform::fault::FailFlushAfterMove(n);
        const RunResult result = RunInstall(dir.path(), true, scenario.components);
        platform::fault::Reset();
        const std::wstring log = capture.text();

        if (result == RunResult::Failed) {
            ++failedRuns;
            // Failing before anything changed: the journal not created, or a
            // backup copy (backups stay, and nothing else was changed).
            const bool beforeChanges = (log.find(L"error: could not back up ") != std::wstring::npos ||
                                        log.find(L"error: could not create vt4patch-journal.txt") != std::wstring::npos) &&
                                       scenario.injection == Injection::Fail;
            if (!beforeChanges) {
                EXPECT_NE(log.find(L"Rolling back...\n"), std::wstring::npos) << test::Narrow(log);
                EXPECT_NE(log.find(L"Rollback complete. Backups were not deleted.\n"), std::wstring::npos);
            } else {
                EXPECT_EQ(log.find(L"Rolling back"), std::wstring::npos);
            }
            EXPECT_EQ(UnexpectedChanges(before, test::TakeSnapshot(dir.path()), scenario.moviesRemoved), "")
                << test::Narrow(log);
            if (scenario.injection == Injection::Throw) {
                EXPECT_NE(log.find(L"error: not enough memory\n"), std::wstring::npos) << test::Narrow(log);
            }
        } else {
            // No exception may end in a successful or an unfinished run.
            EXPECT_EQ(scenario.injection, Injection::Fail) << test::Narrow(log);
            ASSERT_EQ(result, RunResult::Success) << test::Narrow(log);
            EXPECT_NE(log.find(L"\nInstalled:\n"), std::wstring::npos);
            if (log.find(L"warning: ") != std::wstring::npos) ++warnedRuns;
        }
    }
    std::cout << "[ points   ] " << scenario.name << ": " << points << " failure points, " << failedRuns
              << " failed and rolled back, " << warnedRuns << " warned and went on, "
              << points - failedRuns - warnedRuns << " ignored by design\n";
    EXPECT_GT(failedRuns, 0);
}

TEST(InstallFaults, FirstInstallWithMovies) {
    RunEveryFailurePoint({"first install", nullptr, test::WithMovies(true), false});
}

TEST(InstallFaults, UpdateWithMoviesOn) {
    RunEveryFailurePoint({"update, movies on", InstallWithMovies, test::WithMovies(true), false});
}

TEST(InstallFaults, UpdateWithMoviesOff) {
    RunEveryFailurePoint({"update, movies off", InstallWithMovies, test::WithMovies(false), true});
}

void UsersOwnHookFiles(const std::wstring& folder) {
    test::WriteText(folder + L"/dinput.dll", "user's dinput");
    test::WriteText(folder + L"/ddraw.dll", "user's ddraw");
    test::WriteText(folder + L"/vt4hook.ini", "[controls]\r\nvt5=1\r\n");
    test::WriteText(folder + L"/vt4hook.ini.vt4patch-backup", "older");
}

TEST(InstallFaults, FirstInstallOverUsersOwnHookFiles) {
    RunEveryFailurePoint({"first install over the user's hook files", UsersOwnHookFiles, Components{}, false});
}

// A move that has taken place counts as a change even when its flush fails,
// so the rollback undoes it.
TEST(InstallFaults, FlushFailsAfterAMove) {
    RunEveryFailurePoint({"first install", nullptr, test::WithMovies(true), false}, Fault::FlushAfterMove);
    RunEveryFailurePoint({"update, movies on", InstallWithMovies, test::WithMovies(true), false},
                         Fault::FlushAfterMove);
    RunEveryFailurePoint({"first install over the user's hook files", UsersOwnHookFiles, Components{}, false},
                         Fault::FlushAfterMove);
}

TEST(InstallFaults, AllocationFailureInAnyOperationOfAFirstInstall) {
    RunEveryFailurePoint({"first install, allocation failure", nullptr, test::WithMovies(true), false,
                          Injection::Throw});
}

TEST(InstallFaults, AllocationFailureInAnyOperationOfAnUpdate) {
    RunEveryFailurePoint({"update, allocation failure", InstallWithMovies, test::WithMovies(false), true,
                          Injection::Throw});
}

}  // namespace
}  // namespace vt4
