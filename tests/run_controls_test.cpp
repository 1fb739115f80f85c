// What a front end asks of a run beyond the folder: a dry run, the note on
// where the folder was found, and progress events for the long steps.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/progress.h"
#include "core/run_journal.h"
#include "core/runlog.h"
#include "install/install_run.h"
#include "media/movies.h"
#include "tests/support/fault_table.h"
#include "status/status_run.h"
#include "tests/support/test_support.h"
#include "uninstall/uninstall_run.h"

namespace vt4 {
namespace {

using test::LogCapture;
using test::Narrow;
using test::TempDir;

RunControls DryRun() {
    RunControls controls;
    controls.dryRun = true;
    controls.foundNote = L"Found in the current directory";
    return controls;
}

// Without --yes: a dry run must not ask either.
TEST(DryRun, InstallAndUninstallPrintTheirPlanAndChangeNothing) {
    TempDir dir;
    test::MakeSampleGame(dir.path());
    // What a run cut short left behind; the next real run clears it.
    test::WriteText(dir / "ddraw.dll.vt4patch-new", "half written");
    const test::Snapshot fresh = test::TakeSnapshot(dir.path());
    LogCapture capture;
    EXPECT_EQ(RunInstall(dir.path(), test::WithMovies(true), DryRun()), RunResult::Success);
    std::wstring log = capture.text();
    EXPECT_EQ(log.rfind(L"vt4patch 3.0.0 - install\nInstall: " + dir.path() + L"\nFound in the current directory\n\n", 0),
              0u)
        << Narrow(log);
    EXPECT_NE(log.find(L"  - install 21 upscaled movies in vt4patch-hd\\ ("), std::wstring::npos);
    EXPECT_NE(log.find(L"\n\nDry run: nothing was changed.\n"), std::wstring::npos);
    EXPECT_EQ(log.find(L"Apply the patch?"), std::wstring::npos);
    EXPECT_EQ(test::DiffSnapshots(fresh, test::TakeSnapshot(dir.path())), "");

    ASSERT_EQ(RunInstall(dir.path(), true, test::WithMovies(true)), RunResult::Success);
    const test::Snapshot installed = test::TakeSnapshot(dir.path());
    capture.Clear();
    EXPECT_EQ(RunUninstall(dir.path(), DryRun()), RunResult::Success);
    log = capture.text();
    EXPECT_NE(log.find(L"Install: " + dir.path() + L"\nFound in the current directory\n\nPlan:\n"), std::wstring::npos)
        << Narrow(log);
    EXPECT_NE(log.find(L"  - restore backups\n\nDry run: nothing was changed.\n"), std::wstring::npos);
    EXPECT_EQ(log.find(L"Remove the patch?"), std::wstring::npos);
    EXPECT_EQ(test::DiffSnapshots(installed, test::TakeSnapshot(dir.path())), "");
}

// The modification time of every entry below `folder` and of the folder
// itself: a file made and deleted again still changes the folder's time.
std::map<std::string, std::filesystem::file_time_type> Times(const std::wstring& folder) {
    namespace fs = std::filesystem;
    std::map<std::string, fs::file_time_type> times{{".", fs::last_write_time(fs::path(folder))}};
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(folder)))
        times[entry.path().generic_string()] = entry.last_write_time();
    return times;
}

// A dry run and a status check change nothing on disk, not even the folder's
// times (no lock file comes and goes), and need no right to write: the fault
// switch would fail the first change the platform layer was asked for.
TEST(DryRun, DryRunsAndStatusOnlyRead) {
    TempDir dir;
    test::MakeSampleGame(dir.path());
    struct Look {
        const char* name;
        bool installed;
        std::function<bool()> run;
    } const looks[] = {
        {"install --dry-run", false,
         [&] { return RunInstall(dir.path(), test::WithMovies(true), DryRun()) == RunResult::Success; }},
        {"status", false, [&] { return RunStatus(dir.path()) == StatusResult::AsRecorded; }},
        {"install --dry-run (update)", true,
         [&] { return RunInstall(dir.path(), test::WithMovies(false), DryRun()) == RunResult::Success; }},
        {"uninstall --dry-run", true, [&] { return RunUninstall(dir.path(), DryRun()) == RunResult::Success; }},
        {"status (installed)", true, [&] { return RunStatus(dir.path()) == StatusResult::AsRecorded; }},
    };
    for (const Look& look : looks) {
        SCOPED_TRACE(look.name);
        if (look.installed && !test::Exists(dir / "vt4patch-install.ini")) {
            LogCapture quiet;
            ASSERT_EQ(RunInstall(dir.path(), true, test::WithMovies(true)), RunResult::Success);
        }
        const auto before = Times(dir.path());
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        test::fault::Reset();
        test::fault::FailNth(1);
        LogCapture capture;
        EXPECT_TRUE(look.run()) << Narrow(capture.text());
        EXPECT_EQ(test::fault::Count(), 0);
        test::fault::Reset();
        EXPECT_TRUE(Times(dir.path()) == before) << "the folder's times changed";
    }
}

// A dry run over a run cut short says so and fails, as the real run would
// stop or first undo it; it changes nothing.
TEST(DryRun, ReportsARunCutShort) {
    const std::wstring damaged = L"vt4patch journal 1\nnew\tdinput.dll\t0123456789abcdef\n";
    for (const bool isDamaged : {false, true}) {
        TempDir dir;
        test::MakeSampleGame(dir.path());
        if (isDamaged) {
            test::WriteText(dir / "vt4patch-journal.txt", Narrow(damaged));
        } else {
            RunJournal journal;
            ASSERT_TRUE(journal.Begin(dir.path()));
            ASSERT_TRUE(journal.NoteNew(dir / "dinput.dll"));
            journal.Abandon();
        }
        const test::Snapshot before = test::TakeSnapshot(dir.path());
        for (const bool install : {true, false}) {
            SCOPED_TRACE(std::string(isDamaged ? "damaged, " : "pending, ") + (install ? "install" : "uninstall"));
            LogCapture capture;
            const RunResult result =
                install ? RunInstall(dir.path(), Components{}, DryRun()) : RunUninstall(dir.path(), DryRun());
            EXPECT_EQ(result, RunResult::Failed);
            const std::wstring log = capture.text();
            EXPECT_NE(log.find(isDamaged ? L", the journal of an interrupted run, is damaged"
                                         : L"error: a run was cut short here (its journal "),
                      std::wstring::npos)
                << Narrow(log);
            EXPECT_EQ(log.find(L"Dry run: nothing was changed."), std::wstring::npos);
        }
        EXPECT_EQ(test::DiffSnapshots(before, test::TakeSnapshot(dir.path())), "");
    }
}

// A dry run on a folder that fails its checks ends as the run would.
TEST(DryRun, KeepsTheResultOfAFailedCheck) {
    TempDir dir;
    EXPECT_EQ(RunInstall(dir / "no-such-folder", Components{}, DryRun()), RunResult::Failed);
}

std::vector<ProgressEvent> g_events;
void Record(const ProgressEvent& event) { g_events.push_back(event); }

TEST(Progress, TheMovieCopiesReportEveryByteBetweenStartAndFinish) {
    TempDir dir;
    test::MakeSampleGame(dir.path());
    g_events.clear();
    ProgressSink = Record;
    {
        LogCapture quiet;
        EXPECT_EQ(RunInstall(dir.path(), true, test::WithMovies(true)), RunResult::Success);
    }
    ProgressSink = nullptr;
    const std::uint64_t total = MovieSizeBytes(LoadMovieList());
    ASSERT_GT(total, 0u);
    ASSERT_EQ(g_events.size(), 21u + 2u);
    EXPECT_EQ(g_events.front().kind, ProgressKind::Start);
    EXPECT_EQ(g_events.front().total, total);
    std::uint64_t last = 0;
    for (std::size_t i = 1; i + 1 < g_events.size(); ++i) {
        EXPECT_EQ(g_events[i].kind, ProgressKind::Advance);
        EXPECT_GT(g_events[i].done, last);
        last = g_events[i].done;
    }
    EXPECT_EQ(g_events.back().kind, ProgressKind::Finish);
    EXPECT_EQ(g_events.back().done, total);
}

std::vector<std::pair<bool, std::wstring>> g_written;
int Write(bool error, const std::wstring& text) {
    g_written.emplace_back(error, text);
    return 0;
}

// A console front end writes each line the run prints itself, so that it can
// take its progress line down first.
TEST(Progress, EveryStreamWriteGoesThroughTheFrontEndsWriter) {
    g_written.clear();
    LogStreamWriter = Write;
    LogPrint(L"%ls %d\n", L"out", 1);
    LogError(L"error: %ls\n", L"err");
    LogStreamWriter = nullptr;
    const std::vector<std::pair<bool, std::wstring>> expected{{false, L"out 1\n"}, {true, L"error: err\n"}};
    EXPECT_EQ(g_written, expected);
}

}  // namespace
}  // namespace vt4
