// Cuts the power during install and uninstall runs at each of their mutating
// operations, in a process of its own (vt4powercutrun), leaving the game
// folder each time in one of several states a file system may show after the
// crash (unflushed bytes lost or torn, unflushed folder changes undone), and
// checks what the next run makes of it: the same command run again leaves
// the folder exactly as one uninterrupted run does (the record's install date
// aside), and an uninstall after a cut install leaves the fresh game.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>

#include "tests/powercut/power_cut_run.h"
#include "tests/support/run_sweep.h"

namespace vt4 {
namespace {

namespace fs = std::filesystem;
using test::Settled;
using test::Snapshot;
using test::SweepFolders;

// The folders of the sweep, and the file the child reports a cut in.
struct Folders : SweepFolders {
    fs::path report;
};

// What a cut left, as its report says.
struct Cut {
    std::size_t states = 0;
    std::string operation, state;
};

// Runs the child on the work folder, cutting the power at `cut`: the
// operation's number (0: never) or, as the report names it, the operation;
// its exit status.
int RunChild(const Folders& folders, const std::wstring& cut, std::size_t state,
             const std::vector<std::wstring>& command) {
    std::vector<std::wstring> arguments{cut, L"23", std::to_wstring(state), folders.report.wstring(),
                                        folders.counts.wstring()};
    for (const std::wstring& word : test::SweepCommand(folders, command)) arguments.push_back(word);
    return test::RunSweepChild(folders, arguments);
}

int RunChild(const Folders& folders, long cutAt, std::size_t state, const std::vector<std::wstring>& command) {
    return RunChild(folders, std::to_wstring(cutAt), state, command);
}

Cut ReadReport(const Folders& folders) {
    Cut cut;
    std::ifstream in(folders.report);
    std::string count;
    std::getline(in, count);
    std::getline(in, cut.operation);
    std::getline(in, cut.state);
    cut.states = std::stoul(count.empty() ? "0" : count);
    return cut;
}

// How many mutating operations the uninterrupted run made; whether the table
// followed them all.
long CountedOperations(const Folders& folders, bool& inStep) {
    long count = 0;
    std::ifstream in(folders.counts);
    in >> count;
    std::string rest, word;
    while (in >> word) rest += word;
    inStep = rest == "instep";
    return count;
}

const std::vector<std::wstring> kFirstInstall = {L"install",       L"<game>",    L"--hd-movies",
                                                 L"--hd-textures", L"--bundles", L"<A>"};

Folders* gFolders = nullptr;

class PowerCutTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        auto folders = std::make_unique<Folders>();
        folders->program = test::ProgramBesideTests("vt4powercutrun");
        if (folders->program.empty()) return;
        test::MakeSweepFolders(*folders);
        folders->report = fs::path(folders->root.path()) / "cut.txt";
        if (RunChild(*folders, 0, 0, kFirstInstall) != 0) return;
        fs::copy(folders->work, folders->installed, fs::copy_options::recursive);
        gFolders = folders.release();
    }
    static void TearDownTestSuite() {
        delete gFolders;
        gFolders = nullptr;
    }
    void SetUp() override {
        if (test::ProgramBesideTests("vt4powercutrun").empty())
            GTEST_SKIP() << "vt4powercutrun is not next to the tests";
        ASSERT_NE(gFolders, nullptr) << "the first install on the sample failed";
    }

    // The points to cut at: every one, or as many as VT4_POWER_CUT_POINTS
    // asks for, spread over the run (the sanitizer build).
    static std::vector<long> Points(long count) {
        return test::SweepPoints(count, test::EnvNumber(L"VT4_POWER_CUT_POINTS", 0));
    }

    // Whether the run cut at a point had completed (a journal that cannot be
    // read: not).
    static bool Completed(const Folders& folders, const Snapshot& base) {
        return test::RunCompleted(folders, base).value_or(false);
    }

    // Cuts `command` on `base` at every point, in a few of the states a cut
    // there may leave (VT4_POWER_CUT_STATES, 2 unless set); after each, runs
    // it again and compares with one uninterrupted run (two, for a run that
    // had completed), and for an install also uninstalls after the cut that
    // loses everything unflushed and compares with the fresh game.
    // An uninstall over files it cannot remove ends incomplete (`status` 1)
    // every time; once they are made writable, the next one finishes.
    static void Sweep(const char* name, const fs::path& base, const std::vector<std::wstring>& command,
                      int status = 0) {
        const Folders& folders = *gFolders;
        const bool isInstall = command.front() == L"install";
        const std::size_t wantedStates =
            static_cast<std::size_t>(std::max(1L, test::EnvNumber(L"VT4_POWER_CUT_STATES", 2)));

        test::RestoreWork(folders, base);
        const Snapshot baseSnapshot = Settled(folders.work);
        ASSERT_EQ(RunChild(folders, 0, 0, command), status);
        bool inStep = false;
        const long count = CountedOperations(folders, inStep);
        ASSERT_TRUE(inStep) << "the power-cut table lost track of the folder";
        const Snapshot once = Settled(folders.work);
        ASSERT_EQ(RunChild(folders, 0, 0, command), status);
        const Snapshot twice = Settled(folders.work);
        if (!isInstall && status == 0) {
            ASSERT_EQ(test::DiffSnapshots(folders.freshSnapshot, once), "");
        }
        ASSERT_GT(count, 0);

        long tried = 0, completed = 0;
        for (const long n : Points(count)) {
            // The first state loses everything not flushed; the others are
            // taken in turn from one point to the next, so that the sweep
            // meets every kind the cut chooses from.
            std::vector<std::size_t> states{0};
            for (std::size_t i = 0; i < states.size(); ++i) {
                const std::size_t s = states[i];
                test::RestoreWork(folders, base);
                ASSERT_EQ(RunChild(folders, n, s, command), test::PowerCutExitCode)
                    << name << ", cut at " << n << " (0: the run ended before it: runs of one command differ in "
                    << "their operations)";
                const Cut cut = ReadReport(folders);
                if (i == 0)
                    for (std::size_t k = 1; k < wantedStates && k < cut.states; ++k)
                        states.push_back(1 + (static_cast<std::size_t>(n) + k - 1) % (cut.states - 1));
                ++tried;
                const std::string where = std::string(name) + ", power cut at operation " + std::to_string(n) + " (" +
                                          cut.operation + "), state " + std::to_string(s) + ": " + cut.state;
                SCOPED_TRACE(where);
                const bool done = isInstall && Completed(folders, baseSnapshot);
                completed += done;
                const Snapshot cutSnapshot = Settled(folders.work);
                const int again = RunChild(folders, 0, 0, command);
                if (again != status) {
                    const bool damaged = test::Exists((folders.work / test::kSweepJournal).wstring()) &&
                                         test::DiffSnapshots(cutSnapshot, Settled(folders.work)).empty();
                    ADD_FAILURE() << (damaged ? "the journal was left damaged and the run stopped: a flush missing "
                                                "among those the state dropped"
                                              : "the next run failed")
                                  << " (exit status " << again << ")";
                    return;
                }
                EXPECT_EQ(test::DiffSnapshots(done ? twice : once, Settled(folders.work)), "") << "cut, then run again";
                EXPECT_FALSE(test::Exists((folders.work / test::kSweepJournal).wstring()));
                if (status != 0) {
                    test::MakeFolderWritable(folders.work);
                    ASSERT_EQ(RunChild(folders, 0, 0, command), 0);
                    EXPECT_EQ(test::DiffSnapshots(folders.freshSnapshot, Settled(folders.work)), "")
                        << "cut, then uninstalled again with the files made writable";
                }
                if (isInstall && s == 0) {
                    test::RestoreWork(folders, base);
                    ASSERT_EQ(RunChild(folders, n, s, command), test::PowerCutExitCode);
                    ASSERT_EQ(RunChild(folders, 0, 0, {L"uninstall", L"<game>"}), 0);
                    EXPECT_EQ(test::DiffSnapshots(folders.freshSnapshot, Settled(folders.work)), "")
                        << "cut, then uninstalled";
                }
                if (HasFailure()) return;
            }
        }
        std::cout << name << ": " << count << " mutating operations, " << Points(count).size() << " points cut, "
                  << tried << " states tried, " << completed << " of them after the run had completed\n";
    }
};

// The states that showed faults, kept as they were found: the operation cut
// at, the state, and what the next run must leave.
TEST_F(PowerCutTest, TexturesOfACommittedInstallOutliveACutThatLosesEverythingUnflushed) {
    // The texture files were neither flushed nor their names: a cut after the
    // commit lost them, and the journal, committed, no longer undid the run.
    const Folders& folders = *gFolders;
    const std::vector<std::wstring>& command = kFirstInstall;
    test::RestoreWork(folders, folders.installed);
    ASSERT_EQ(RunChild(folders, 0, 0, command), 0);
    const Snapshot twice = Settled(folders.work);
    test::RestoreWork(folders, folders.fresh);
    ASSERT_EQ(RunChild(folders, L"RemoveFile vt4patch-journal.txt", 0, command), test::PowerCutExitCode);
    const Cut cut = ReadReport(folders);
    ASSERT_EQ(RunChild(folders, 0, 0, command), 0);
    EXPECT_EQ(test::DiffSnapshots(twice, Settled(folders.work)), "") << cut.state;
    test::RestoreWork(folders, folders.fresh);
    ASSERT_EQ(RunChild(folders, L"RemoveFile vt4patch-journal.txt", 0, command), test::PowerCutExitCode);
    ASSERT_EQ(RunChild(folders, 0, 0, {L"uninstall", L"<game>"}), 0);
    EXPECT_EQ(test::DiffSnapshots(folders.freshSnapshot, Settled(folders.work)), "") << cut.state;
}

TEST_F(PowerCutTest, FirstInstallWithMoviesAndTextures) { Sweep("first install", gFolders->fresh, kFirstInstall); }

TEST_F(PowerCutTest, UpdateThatRemovesMoviesAndReplacesTheBundle) {
    Sweep("update", gFolders->installed, {L"install", L"<game>", L"--hd-textures", L"--bundles", L"<B>"});
}

// Some files replaced, the others dropped: the dropped ones are set aside in
// a group of their own, their folder goes after the commit.
TEST_F(PowerCutTest, UpdateThatReplacesSomeTexturesAndDropsTheOthers) {
    Sweep("update, some textures dropped", gFolders->installed,
          {L"install", L"<game>", L"--hd-movies", L"--hd-textures", L"--bundles", L"<C>"});
}

TEST_F(PowerCutTest, UpdateThatTurnsTheMoviesAndTheTexturesOff) {
    Sweep("update, movies and textures off", gFolders->installed, {L"install", L"<game>"});
}

TEST_F(PowerCutTest, Uninstall) { Sweep("uninstall", gFolders->installed, {L"uninstall", L"<game>"}); }

TEST_F(PowerCutTest, UninstallOverReadOnlyFiles) {
    const fs::path readOnly = fs::path(gFolders->root.path()) / "installed-read-only";
    if (!fs::exists(readOnly)) {
        fs::copy(gFolders->installed, readOnly, fs::copy_options::recursive);
        test::MakeInstalledFilesReadOnly(readOnly);
    }
    Sweep("uninstall over read-only files", readOnly, {L"uninstall", L"<game>"}, 1);
}

}  // namespace
}  // namespace vt4
