// What a front end asks of a run beyond the folder: a dry run, the note on
// where the folder was found, and progress events for the long steps.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/progress.h"
#include "core/run_events.h"
#include "core/run_journal.h"
#include "core/runlog.h"
#include "install/install_run.h"
#include "media/movies.h"
#include "tests/support/fault_table.h"
#include "status/status_run.h"
#include "tests/support/test_support.h"
#include "uninstall/uninstall_run.h"
#include "platform/display_path.h"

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
    EXPECT_EQ(
        log.rfind(L"vt4patch 3.0.0 - install\nInstall: " + dir.path() + L"\nFound in the current directory\n\n", 0), 0u)
        << Narrow(log);
    EXPECT_NE(log.find(platform::DisplayPath(L"  - install 21 upscaled movies in vt4patch-hd\\ (")),
              std::wstring::npos);
    EXPECT_NE(log.find(L"\n\nDry run: nothing was changed.\n"), std::wstring::npos);
    EXPECT_EQ(log.find(L"Apply the patch?"), std::wstring::npos);
    EXPECT_EQ(test::DiffSnapshots(fresh, test::TakeSnapshot(dir.path())), "");

    ASSERT_EQ(RunInstall(dir.path(), test::WithMovies(true), test::Unasked()), RunResult::Success);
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
            ASSERT_EQ(RunInstall(dir.path(), test::WithMovies(true), test::Unasked()), RunResult::Success);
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

// Everything a run reports, in order: its lines (E for the error output, L
// for the normal one), its questions (Q) and its progress events (P).
class RecordedEvents : public RunEvents {
public:
    struct Entry {
        char what;
        std::wstring text;
        ProgressEvent progress;
    };
    void Line(const std::wstring& text) override { Add({'L', text, {}}); }
    void Error(const std::wstring& text) override { Add({'E', text, {}}); }
    bool Ask(const std::wstring& question) override {
        Add({'Q', question, {}});
        return answer;
    }
    void Progress(const ProgressEvent& event) override { Add({'P', event.step, event}); }

    std::vector<Entry> Of(char what) const {
        std::vector<Entry> of;
        for (const Entry& entry : entries)
            if (entry.what == what) of.push_back(entry);
        return of;
    }
    std::wstring Lines() const {
        std::wstring text;
        for (const Entry& entry : entries)
            if (entry.what == 'L' || entry.what == 'E') text += entry.text;
        return text;
    }

    bool answer = false;
    std::vector<Entry> entries;

private:
    void Add(Entry entry) {
        std::lock_guard<std::mutex> guard(lock_);
        entries.push_back(std::move(entry));
    }
    std::mutex lock_;
};

TEST(RunEvents, TheMovieCopiesReportEveryByteBetweenStartAndFinish) {
    TempDir dir;
    test::MakeSampleGame(dir.path());
    RecordedEvents events;
    RunControls controls;
    controls.assumeYes = true;
    controls.events = &events;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunInstall(dir.path(), test::WithMovies(true), controls), RunResult::Success);
    // Every line went to the events, none to the standard streams.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_NE(events.Lines().find(L"vt4patch 3.0.0 - install\n"), std::wstring::npos) << Narrow(events.Lines());
    EXPECT_TRUE(events.Of('Q').empty());

    const std::vector<RecordedEvents::Entry> progress = events.Of('P');
    const std::uint64_t total = MovieSizeBytes(LoadMovieList());
    ASSERT_GT(total, 0u);
    ASSERT_EQ(progress.size(), 21u + 2u);
    EXPECT_EQ(progress.front().progress.kind, ProgressKind::Start);
    EXPECT_EQ(progress.front().text, L"Upscaled movies");
    EXPECT_EQ(progress.front().progress.total, total);
    std::uint64_t last = 0;
    for (std::size_t i = 1; i + 1 < progress.size(); ++i) {
        EXPECT_EQ(progress[i].progress.kind, ProgressKind::Advance);
        EXPECT_EQ(progress[i].progress.fileCount, 0u);  // counted in bytes
        EXPECT_GT(progress[i].progress.done, last);
        last = progress[i].progress.done;
    }
    EXPECT_EQ(progress.back().progress.kind, ProgressKind::Finish);
    EXPECT_EQ(progress.back().progress.done, total);
    // The step's events come together: no line of the run between its start
    // and its end, and the run goes on printing after it.
    std::size_t start = 0, finish = 0;
    for (std::size_t i = 0; i < events.entries.size(); ++i) {
        if (events.entries[i].what != 'P') continue;
        if (events.entries[i].progress.kind == ProgressKind::Start) start = i;
        if (events.entries[i].progress.kind == ProgressKind::Finish) finish = i;
    }
    EXPECT_EQ(finish - start, 22u);
    EXPECT_LT(finish + 1, events.entries.size());
}

TEST(RunEvents, TheQuestionGoesToTheEventsAndNoMeansAborted) {
    for (const bool uninstall : {false, true}) {
        SCOPED_TRACE(uninstall ? "uninstall" : "install");
        TempDir dir;
        test::MakeSampleGame(dir.path());
        if (uninstall) {
            LogCapture quiet;
            ASSERT_EQ(RunInstall(dir.path(), Components{}, test::Unasked()), RunResult::Success);
        }
        const test::Snapshot before = test::TakeSnapshot(dir.path());
        RecordedEvents events;
        RunControls controls;
        controls.events = &events;
        testing::internal::CaptureStdout();
        const RunResult result =
            uninstall ? RunUninstall(dir.path(), controls) : RunInstall(dir.path(), Components{}, controls);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(result, RunResult::GameRunning);
        const std::vector<RecordedEvents::Entry> questions = events.Of('Q');
        ASSERT_EQ(questions.size(), 1u);
        EXPECT_EQ(questions[0].text, uninstall ? L"Remove the patch?" : L"Apply the patch?");
        ASSERT_FALSE(events.entries.empty());
        EXPECT_EQ(events.entries.back().text, L"Aborted.\n");
        EXPECT_EQ(test::DiffSnapshots(before, test::TakeSnapshot(dir.path())), "");
    }
}

TEST(RunEvents, AStatusCheckReportsItsDigestsToTheEventsOfItsOptions) {
    TempDir dir;
    test::MakeSampleGame(dir.path());
    {
        LogCapture quiet;
        ASSERT_EQ(RunInstall(dir.path(), test::WithMovies(true), test::Unasked()), RunResult::Success);
    }
    RecordedEvents events;
    StatusOptions options;
    options.events = &events;
    testing::internal::CaptureStdout();
    EXPECT_EQ(RunStatus(dir.path(), options), StatusResult::AsRecorded);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    const std::vector<RecordedEvents::Entry> progress = events.Of('P');
    ASSERT_GE(progress.size(), 2u);
    EXPECT_EQ(progress.front().text, L"Checking files");
    EXPECT_EQ(progress.front().progress.kind, ProgressKind::Start);
    EXPECT_EQ(progress.back().progress.kind, ProgressKind::Finish);
    EXPECT_EQ(progress.back().progress.done, progress.back().progress.total);
}

// The run log goes to the events bound: each message whole to the line or
// the error output; a scope without events keeps those bound, and the ones
// before come back when a scope ends.
TEST(RunEvents, TheRunLogGoesToTheEventsBoundAndTheStreamsWithoutAny) {
    RecordedEvents outer, inner;
    {
        const RunEventsScope bindOuter(&outer);
        LogPrint(L"%ls %d\n", L"out", 1);
        {
            const RunEventsScope keep(nullptr);
            LogError(L"error: %ls\n", L"err");
            const RunEventsScope bindInner(&inner);
            LogPrint(L"inner\n");
        }
        LogPrint(L"outer again\n");
    }
    testing::internal::CaptureStdout();
    LogPrint(L"to the stream\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "to the stream\n");
    ASSERT_EQ(outer.entries.size(), 3u);
    EXPECT_EQ(outer.entries[0].what, 'L');
    EXPECT_EQ(outer.entries[0].text, L"out 1\n");
    EXPECT_EQ(outer.entries[1].what, 'E');
    EXPECT_EQ(outer.entries[1].text, L"error: err\n");
    EXPECT_EQ(outer.entries[2].text, L"outer again\n");
    ASSERT_EQ(inner.entries.size(), 1u);
    EXPECT_EQ(inner.entries[0].text, L"inner\n");
}

}  // namespace
}  // namespace vt4
