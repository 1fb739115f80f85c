// Ends install and uninstall runs at each of their mutating operations, as a
// kill or a power cut there would, in a process of their own (vt4killedrun),
// and checks what the next run makes of the folder: the same command run
// again leaves it exactly as one uninterrupted run does (the record's install
// date aside), and an uninstall leaves the fresh game byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>

#include "platform/wine.h"
#include "tests/killed/killed_run.h"
#include "tests/support/run_sweep.h"

namespace vt4 {
namespace {

namespace fs = std::filesystem;
using test::Settled;
using test::Snapshot;
using test::SweepFolders;

// Runs the child on the work folder, ending it at operation `endAt` (0:
// never); its exit status.
int RunChild(const SweepFolders& folders, long endAt, const std::vector<std::wstring>& command) {
    std::vector<std::wstring> arguments{std::to_wstring(endAt), folders.counts.wstring()};
    for (const std::wstring& word : test::SweepCommand(folders, command)) arguments.push_back(word);
    return test::RunSweepChild(folders, arguments);
}

long CountedOperations(const SweepFolders& folders) {
    long count = 0;
    std::ifstream(folders.counts) >> count;
    return count;
}

// Under Wine the Windows build sets the DLL overrides in the prefix's
// registry, which every folder shares: each sequence of runs starts without
// them, and an installed folder is uninstalled once looked at.
void ClearOverrides(const SweepFolders& folders) {
    if (platform::RunningUnderWine()) RunChild(folders, 0, {L"uninstall", L"<game>"});
}

const std::vector<std::wstring> kFirstInstall = {L"install",       L"<game>",    L"--hd-movies",
                                                 L"--hd-textures", L"--bundles", L"<A>"};

SweepFolders* gFolders = nullptr;

class KilledRunTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        auto folders = std::make_unique<SweepFolders>();
        folders->program = test::ProgramBesideTests("vt4killedrun");
        if (folders->program.empty()) return;
        test::MakeSweepFolders(*folders);
        if (RunChild(*folders, 0, kFirstInstall) != 0) return;
        fs::copy(folders->work, folders->installed, fs::copy_options::recursive);
        ClearOverrides(*folders);
        gFolders = folders.release();
    }
    static void TearDownTestSuite() {
        delete gFolders;
        gFolders = nullptr;
    }
    void SetUp() override {
        if (test::ProgramBesideTests("vt4killedrun").empty()) GTEST_SKIP() << "vt4killedrun is not next to the tests";
        ASSERT_NE(gFolders, nullptr) << "the first install on the sample failed";
    }

    // The points to end the run at: every one, or a few spread over the run
    // under Wine, where each process start costs a second, and where
    // VT4_KILL_POINTS asks for that many (the sanitizer build).
    static std::vector<long> Points(long count) {
        return test::SweepPoints(count, test::EnvNumber(L"VT4_KILL_POINTS", platform::RunningUnderWine() ? 3 : 0));
    }

    // Whether the run ended at `n` had completed: the same command is then
    // an update of a patched folder.
    static bool Completed(const SweepFolders& folders, const Snapshot& base) {
        const std::optional<bool> completed = test::RunCompleted(folders, base);
        if (!completed) ADD_FAILURE() << "the journal cannot be read";
        return completed.value_or(false);
    }

    // Ends `command` on `base` at every point; after each, runs it again and
    // compares with one uninterrupted run (or with two, for a run that had
    // completed), and, from the same point, uninstalls and compares with the
    // fresh game.
    // An uninstall over files it cannot remove ends incomplete (`status` 1)
    // every time; once they are made writable, the next one finishes.
    static void Sweep(const char* name, const fs::path& base, const std::vector<std::wstring>& command,
                      int status = 0) {
        const SweepFolders& folders = *gFolders;
        const bool isInstall = command.front() == L"install";

        test::RestoreWork(folders, base);
        const Snapshot baseSnapshot = Settled(folders.work);
        ASSERT_EQ(RunChild(folders, 0, command), status);
        const long count = CountedOperations(folders);
        const Snapshot once = Settled(folders.work);
        ASSERT_EQ(RunChild(folders, 0, command), status);
        const Snapshot twice = Settled(folders.work);
        ClearOverrides(folders);
        if (!isInstall && status == 0) {
            ASSERT_EQ(test::DiffSnapshots(folders.freshSnapshot, once), "");
        }
        if (status != 0) {
            test::MakeFolderWritable(folders.work);
            ASSERT_EQ(RunChild(folders, 0, command), 0);
            ASSERT_EQ(test::DiffSnapshots(folders.freshSnapshot, Settled(folders.work)), "");
        }
        ASSERT_GT(count, 0);
        ASSERT_FALSE(test::Exists((folders.work / test::kSweepJournal).wstring()));

        int killed = 0, completed = 0;
        for (const long n : Points(count)) {
            SCOPED_TRACE(std::string(name) + ", ended at operation " + std::to_string(n));
            if (isInstall) {
                test::RestoreWork(folders, base);
                const int first = RunChild(folders, n, command);
                ASSERT_TRUE(first == test::KilledExitCode || first == 0) << first;
                ASSERT_EQ(RunChild(folders, 0, {L"uninstall", L"<game>"}), 0);
                EXPECT_EQ(test::DiffSnapshots(folders.freshSnapshot, Settled(folders.work)), "")
                    << "ended, then uninstalled";
            }
            test::RestoreWork(folders, base);
            const int ended = RunChild(folders, n, command);
            ASSERT_TRUE(ended == test::KilledExitCode || ended == status) << ended;
            killed += ended == test::KilledExitCode;
            const bool done = isInstall && Completed(folders, baseSnapshot);
            completed += done;
            ASSERT_EQ(RunChild(folders, 0, command), status);
            EXPECT_EQ(test::DiffSnapshots(done ? twice : once, Settled(folders.work)), "") << "ended, then run again";
            EXPECT_FALSE(test::Exists((folders.work / test::kSweepJournal).wstring()));
            if (status != 0) {
                test::MakeFolderWritable(folders.work);
                ASSERT_EQ(RunChild(folders, 0, command), 0);
                EXPECT_EQ(test::DiffSnapshots(folders.freshSnapshot, Settled(folders.work)), "")
                    << "ended, then uninstalled again with the files made writable";
            }
            if (isInstall) ClearOverrides(folders);
            if (HasFailure()) return;
        }
        std::cout << name << ": " << count << " mutating operations, " << Points(count).size() << " points tried, "
                  << killed << " runs ended there, " << completed << " of them after the run had completed\n";
    }
};

TEST_F(KilledRunTest, FirstInstallWithMoviesAndTextures) { Sweep("first install", gFolders->fresh, kFirstInstall); }

TEST_F(KilledRunTest, UpdateThatRemovesMoviesAndReplacesTheBundle) {
    Sweep("update", gFolders->installed, {L"install", L"<game>", L"--hd-textures", L"--bundles", L"<B>"});
}

// Some files replaced, the others dropped: the dropped ones are set aside in
// a group of their own, their folder goes after the commit.
TEST_F(KilledRunTest, UpdateThatReplacesSomeTexturesAndDropsTheOthers) {
    Sweep("update, some textures dropped", gFolders->installed,
          {L"install", L"<game>", L"--hd-movies", L"--hd-textures", L"--bundles", L"<C>"});
}

TEST_F(KilledRunTest, UpdateThatTurnsTheMoviesAndTheTexturesOff) {
    Sweep("update, movies and textures off", gFolders->installed, {L"install", L"<game>"});
}

TEST_F(KilledRunTest, Uninstall) { Sweep("uninstall", gFolders->installed, {L"uninstall", L"<game>"}); }

TEST_F(KilledRunTest, UninstallOverReadOnlyFiles) {
    const fs::path readOnly = fs::path(gFolders->root.path()) / "installed-read-only";
    if (!fs::exists(readOnly)) {
        fs::copy(gFolders->installed, readOnly, fs::copy_options::recursive);
        test::MakeInstalledFilesReadOnly(readOnly);
    }
    Sweep("uninstall over read-only files", readOnly, {L"uninstall", L"<game>"},
          test::UninstallStatusOverReadOnlyFiles(gFolders->root.path()));
}

}  // namespace
}  // namespace vt4
