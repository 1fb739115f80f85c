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
#include <set>
#include <sstream>
#include <thread>
#include <chrono>
#include <cwchar>

#include "core/run_journal.h"
#include "core/types.h"
#include "gamecfg/wine_overrides.h"
#include "tests/support/child_process.h"
#include "platform/locations.h"
#include "platform/wine.h"
#include "tests/killed/killed_run.h"
#include "tests/support/bundle_support.h"
#include "tests/support/test_support.h"

namespace vt4 {
namespace {

namespace fs = std::filesystem;
using test::Snapshot;

constexpr char kRecord[] = "vt4patch-install.ini";

// Every folder a run sees has the same path, which the record and the
// shortcuts hold.
struct Folders {
    test::TempDir root;
    fs::path work, fresh, installed, bundlesA, bundlesB, counts;
    std::wstring program;
    Snapshot freshSnapshot;
};

std::wstring ChildProgram() {
    const fs::path dir(platform::ModuleDirectory());
    for (const char* name : {"vt4killedrun.exe", "vt4killedrun"})
        if (fs::exists(dir / name)) return (dir / name).wstring();
    return std::wstring();
}

// The folder as a run left it, with the record's install date left out.
// Under Wine a shortcut holds the times of the game's files, which differ
// from one copy of the folder to the next: only that it is there counts.
Snapshot Settled(const fs::path& folder) {
    Snapshot snapshot = test::TakeSnapshot(folder.wstring());
    if (platform::RunningUnderWine())
        for (auto& [name, content] : snapshot)
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".lnk") == 0) content = "shortcut";
    if (!snapshot.count(kRecord)) return snapshot;
    std::istringstream lines(test::ReadText((folder / kRecord).wstring()));
    std::string text, line;
    while (std::getline(lines, line))
        if (line.rfind("installed_utc=", 0) != 0) text += line + "\n";
    snapshot[kRecord] = text;
    return snapshot;
}

void Restore(const Folders& folders, const fs::path& from) {
    fs::remove_all(folders.work);
    fs::copy(from, folders.work, fs::copy_options::recursive);
}

// Runs the child on the work folder; its exit status. A program named
// VT4Hire.exe that runs meanwhile (another test's stand-in for the game)
// stops a run before it changes anything; the run is then tried again.
int RunChild(const Folders& folders, long endAt, const std::vector<std::wstring>& command) {
    std::vector<std::wstring> arguments{std::to_wstring(endAt), folders.counts.wstring()};
    for (const std::wstring& word : command) arguments.push_back(word == L"<game>" ? folders.work.wstring() : word);
    int exitCode = -1;
    for (int attempt = 0; attempt < 600; ++attempt) {
        EXPECT_TRUE(test::RunChildProcess(folders.program, arguments, exitCode));
        if (exitCode != static_cast<int>(RunResult::GameRunning)) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    return exitCode;
}

long CountedOperations(const Folders& folders) {
    long count = 0;
    std::ifstream(folders.counts) >> count;
    return count;
}

// Under Wine the Windows build sets the DLL overrides in the prefix's
// registry, which every folder shares: each sequence of runs starts without
// them, and an installed folder is uninstalled once looked at.
void ClearOverrides(const Folders& folders) {
    if (platform::RunningUnderWine()) RunChild(folders, 0, {L"uninstall", L"<game>"});
}

const std::vector<std::wstring> kFirstInstall = {L"install", L"<game>", L"--hd-movies", L"--hd-textures",
                                                 L"--bundles", L"<A>"};

Folders* gFolders = nullptr;

class KilledRunTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        auto folders = std::make_unique<Folders>();
        folders->program = ChildProgram();
        if (folders->program.empty()) return;
        const fs::path root(folders->root.path());
        folders->work = root / "game";
        folders->fresh = root / "fresh";
        folders->installed = root / "installed";
        folders->bundlesA = root / "bundles-a";
        folders->bundlesB = root / "bundles-b";
        folders->counts = root / "operations.txt";
        test::BundleSpec a, b;
        a.compress = b.compress = test::CanCompress();
        a.idByte = 0x11;
        b.idByte = 0x22;
        fs::create_directories(folders->bundlesA);
        fs::create_directories(folders->bundlesB);
        test::MakeBundle(folders->bundlesA.wstring(), test::SampleTextures(1), a);
        test::MakeBundle(folders->bundlesB.wstring(), test::SampleTextures(2), b);

        test::MakeSampleGame(folders->work.wstring());
        folders->freshSnapshot = Settled(folders->work);
        fs::copy(folders->work, folders->fresh, fs::copy_options::recursive);
        if (RunChild(*folders, 0, Command(*folders, kFirstInstall)) != 0) return;
        fs::copy(folders->work, folders->installed, fs::copy_options::recursive);
        ClearOverrides(*folders);
        gFolders = folders.release();
    }
    static void TearDownTestSuite() {
        delete gFolders;
        gFolders = nullptr;
    }
    void SetUp() override {
        if (ChildProgram().empty()) GTEST_SKIP() << "vt4killedrun is not next to the tests";
        ASSERT_NE(gFolders, nullptr) << "the first install on the sample failed";
    }

    static std::vector<std::wstring> Command(const Folders& folders, std::vector<std::wstring> command) {
        for (std::wstring& word : command) {
            if (word == L"<A>") word = folders.bundlesA.wstring();
            if (word == L"<B>") word = folders.bundlesB.wstring();
        }
        return command;
    }

    // The points to end the run at: every one, or a few spread over the run
    // under Wine, where each process start costs a second, and where
    // VT4_KILL_POINTS asks for that many (the sanitizer build).
    static std::vector<long> Points(long count) {
        long wanted = platform::RunningUnderWine() ? 3 : 0;
        std::wstring text;
        if (platform::GetEnvVar(L"VT4_KILL_POINTS", text)) wanted = std::wcstol(text.c_str(), nullptr, 10);
        std::set<long> points;
        if (wanted <= 0 || wanted >= count) {
            for (long n = 1; n <= count; ++n) points.insert(n);
        } else if (wanted == 1) {
            points.insert(count);
        } else {
            for (long i = 0; i < wanted; ++i) points.insert(1 + i * (count - 1) / (wanted - 1));
        }
        return std::vector<long>(points.begin(), points.end());
    }

    // Whether the run ended at `n` had completed (its journal committed or
    // gone with the record written): the same command is then an update of
    // a patched folder.
    static bool Completed(const Folders& folders, const Snapshot& base) {
        JournalContents contents;
        switch (ReadRunJournal(folders.work.wstring(), {JournalWineRegistry, JournalWineUserReg}, contents)) {
            case JournalRead::Read:
                return contents.committed;
            case JournalRead::Missing: {
                const Snapshot now = Settled(folders.work);
                const auto record = now.find(kRecord);
                const auto before = base.find(kRecord);
                return record != now.end() && (before == base.end() || before->second != record->second);
            }
            default:
                ADD_FAILURE() << "the journal cannot be read";
                return false;
        }
    }

    // Ends `command` on `base` at every point; after each, runs it again and
    // compares with one uninterrupted run (or with two, for a run that had
    // completed), and, from the same point, uninstalls and compares with the
    // fresh game.
    static void Sweep(const char* name, const fs::path& base, const std::vector<std::wstring>& words) {
        const Folders& folders = *gFolders;
        const std::vector<std::wstring> command = Command(folders, words);
        const bool isInstall = command.front() == L"install";

        Restore(folders, base);
        const Snapshot baseSnapshot = Settled(folders.work);
        ASSERT_EQ(RunChild(folders, 0, command), 0);
        const long count = CountedOperations(folders);
        const Snapshot once = Settled(folders.work);
        ASSERT_EQ(RunChild(folders, 0, command), 0);
        const Snapshot twice = Settled(folders.work);
        ClearOverrides(folders);
        if (!isInstall) {
            ASSERT_EQ(test::DiffSnapshots(folders.freshSnapshot, once), "");
        }
        ASSERT_GT(count, 0);
        ASSERT_FALSE(test::Exists((folders.work / "vt4patch-journal.txt").wstring()));

        int killed = 0, completed = 0;
        for (const long n : Points(count)) {
            SCOPED_TRACE(std::string(name) + ", ended at operation " + std::to_string(n));
            if (isInstall) {
                Restore(folders, base);
                const int status = RunChild(folders, n, command);
                ASSERT_TRUE(status == test::KilledExitCode || status == 0) << status;
                ASSERT_EQ(RunChild(folders, 0, {L"uninstall", L"<game>"}), 0);
                EXPECT_EQ(test::DiffSnapshots(folders.freshSnapshot, Settled(folders.work)), "")
                    << "ended, then uninstalled";
            }
            Restore(folders, base);
            const int status = RunChild(folders, n, command);
            ASSERT_TRUE(status == test::KilledExitCode || status == 0) << status;
            killed += status == test::KilledExitCode;
            const bool done = isInstall && Completed(folders, baseSnapshot);
            completed += done;
            ASSERT_EQ(RunChild(folders, 0, command), 0);
            EXPECT_EQ(test::DiffSnapshots(done ? twice : once, Settled(folders.work)), "") << "ended, then run again";
            EXPECT_FALSE(test::Exists((folders.work / "vt4patch-journal.txt").wstring()));
            if (isInstall) ClearOverrides(folders);
            if (HasFailure()) return;
        }
        std::cout << name << ": " << count << " mutating operations, " << Points(count).size()
                  << " points tried, " << killed << " runs ended there, " << completed
                  << " of them after the run had completed\n";
    }
};

TEST_F(KilledRunTest, FirstInstallWithMoviesAndTextures) {
    Sweep("first install", gFolders->fresh, kFirstInstall);
}

TEST_F(KilledRunTest, UpdateThatRemovesMoviesAndReplacesTheBundle) {
    Sweep("update", gFolders->installed, {L"install", L"<game>", L"--hd-textures", L"--bundles", L"<B>"});
}

TEST_F(KilledRunTest, Uninstall) { Sweep("uninstall", gFolders->installed, {L"uninstall", L"<game>"}); }

}  // namespace
}  // namespace vt4
