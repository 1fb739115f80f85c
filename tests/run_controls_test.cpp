// What a front end asks of a run beyond the folder: a dry run, the note on
// where the folder was found, and progress events for the long steps.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/progress.h"
#include "core/runlog.h"
#include "install/install_run.h"
#include "media/movies.h"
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
