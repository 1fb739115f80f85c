// Cuts the power during install and uninstall runs at each of their mutating
// operations, in a process of its own (vt4powercutrun), leaving the game
// folder each time in one of several states a file system may show after the
// crash (unflushed bytes lost or torn, unflushed folder changes undone), and
// checks what the next run makes of it: the same command run again leaves
// the folder exactly as one uninterrupted run does (the record's install date
// aside), and an uninstall after a cut install leaves the fresh game.
#include <gtest/gtest.h>

#include <chrono>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <set>
#include <sstream>
#include <thread>

#include "core/run_journal.h"
#include "core/types.h"
#include "gamecfg/wine_overrides.h"
#include "platform/locations.h"
#include "tests/powercut/power_cut_run.h"
#include "tests/support/bundle_support.h"
#include "tests/support/child_process.h"
#include "tests/support/test_support.h"

namespace vt4 {
namespace {

namespace fs = std::filesystem;
using test::Snapshot;

constexpr char kRecord[] = "vt4patch-install.ini";
constexpr char kJournal[] = "vt4patch-journal.txt";

struct Folders {
    test::TempDir root;
    fs::path work, fresh, installed, bundlesA, bundlesB, counts, report;
    std::wstring program;
    Snapshot freshSnapshot;
};

std::wstring ChildProgram() {
    const fs::path dir(platform::ModuleDirectory());
    for (const char* name : {"vt4powercutrun.exe", "vt4powercutrun"})
        if (fs::exists(dir / name)) return (dir / name).wstring();
    return std::wstring();
}

// The folder as a run left it, with the record's install date left out.
Snapshot Settled(const fs::path& folder) {
    Snapshot snapshot = test::TakeSnapshot(folder.wstring());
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

// What a cut left, as its report says.
struct Cut {
    std::size_t states = 0;
    std::string operation, state;
};

// Runs the child on the work folder; its exit status. A program named
// VT4Hire.exe that runs meanwhile stops a run before it changes anything; the
// run is then tried again.
// `cut` is the operation's number or, as the report names it, the operation.
int RunChild(const Folders& folders, const std::wstring& cut, std::size_t state,
             const std::vector<std::wstring>& command) {
    std::vector<std::wstring> arguments{cut, L"23", std::to_wstring(state),
                                        folders.report.wstring(), folders.counts.wstring()};
    for (const std::wstring& word : command) arguments.push_back(word == L"<game>" ? folders.work.wstring() : word);
    int exitCode = -1;
    for (int attempt = 0; attempt < 600; ++attempt) {
        EXPECT_TRUE(test::RunChildProcess(folders.program, arguments, exitCode));
        if (exitCode != static_cast<int>(RunResult::GameRunning)) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    return exitCode;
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

const std::vector<std::wstring> kFirstInstall = {L"install", L"<game>", L"--hd-movies", L"--hd-textures",
                                                 L"--bundles", L"<A>"};

Folders* gFolders = nullptr;

long EnvNumber(const wchar_t* name, long fallback) {
    std::wstring text;
    if (!platform::GetEnvVar(name, text) || text.empty()) return fallback;
    return std::wcstol(text.c_str(), nullptr, 10);
}

class PowerCutTest : public testing::Test {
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
        folders->report = root / "cut.txt";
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
        if (RunChild(*folders, 0, 0, Command(*folders, kFirstInstall)) != 0) return;
        fs::copy(folders->work, folders->installed, fs::copy_options::recursive);
        gFolders = folders.release();
    }
    static void TearDownTestSuite() {
        delete gFolders;
        gFolders = nullptr;
    }
    void SetUp() override {
        if (ChildProgram().empty()) GTEST_SKIP() << "vt4powercutrun is not next to the tests";
        ASSERT_NE(gFolders, nullptr) << "the first install on the sample failed";
    }

    static std::vector<std::wstring> Command(const Folders& folders, std::vector<std::wstring> command) {
        for (std::wstring& word : command) {
            if (word == L"<A>") word = folders.bundlesA.wstring();
            if (word == L"<B>") word = folders.bundlesB.wstring();
        }
        return command;
    }

    // The points to cut at: every one, or as many as VT4_POWER_CUT_POINTS
    // asks for, spread over the run (the sanitizer build).
    static std::vector<long> Points(long count) {
        const long wanted = EnvNumber(L"VT4_POWER_CUT_POINTS", 0);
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

    // Whether the run cut at a point had completed (its journal committed, or
    // gone with the record written).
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
                return false;
        }
    }

    // Cuts `command` on `base` at every point, in a few of the states a cut
    // there may leave (VT4_POWER_CUT_STATES, 2 unless set); after each, runs
    // it again and compares with one uninterrupted run (two, for a run that
    // had completed), and for an install also uninstalls after the cut that
    // loses everything unflushed and compares with the fresh game.
    static void Sweep(const char* name, const fs::path& base, const std::vector<std::wstring>& words) {
        const Folders& folders = *gFolders;
        const std::vector<std::wstring> command = Command(folders, words);
        const bool isInstall = command.front() == L"install";
        const std::size_t wantedStates =
            static_cast<std::size_t>(std::max(1L, EnvNumber(L"VT4_POWER_CUT_STATES", 2)));

        Restore(folders, base);
        const Snapshot baseSnapshot = Settled(folders.work);
        ASSERT_EQ(RunChild(folders, 0, 0, command), 0);
        bool inStep = false;
        const long count = CountedOperations(folders, inStep);
        ASSERT_TRUE(inStep) << "the power-cut table lost track of the folder";
        const Snapshot once = Settled(folders.work);
        ASSERT_EQ(RunChild(folders, 0, 0, command), 0);
        const Snapshot twice = Settled(folders.work);
        if (!isInstall) {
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
                Restore(folders, base);
                ASSERT_EQ(RunChild(folders, n, s, command), test::PowerCutExitCode) << name << ", cut at " << n;
                const Cut cut = ReadReport(folders);
                if (i == 0)
                    for (std::size_t k = 1; k < wantedStates && k < cut.states; ++k)
                        states.push_back(1 + (static_cast<std::size_t>(n) + k - 1) % (cut.states - 1));
                ++tried;
                const std::string where = std::string(name) + ", power cut at operation " + std::to_string(n) +
                                          " (" + cut.operation + "), state " + std::to_string(s) + ": " + cut.state;
                SCOPED_TRACE(where);
                const bool done = isInstall && Completed(folders, baseSnapshot);
                completed += done;
                const Snapshot cutSnapshot = Settled(folders.work);
                const int status = RunChild(folders, 0, 0, command);
                if (status != 0) {
                    const bool damaged = test::Exists((folders.work / kJournal).wstring()) &&
                                         test::DiffSnapshots(cutSnapshot, Settled(folders.work)).empty();
                    ADD_FAILURE() << (damaged ? "the journal was left damaged and the run stopped: a flush missing "
                                                "among those the state dropped"
                                              : "the next run failed")
                                  << " (exit status " << status << ")";
                    return;
                }
                EXPECT_EQ(test::DiffSnapshots(done ? twice : once, Settled(folders.work)), "")
                    << "cut, then run again";
                EXPECT_FALSE(test::Exists((folders.work / kJournal).wstring()));
                if (isInstall && s == 0) {
                    Restore(folders, base);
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
    const std::vector<std::wstring> command = Command(folders, kFirstInstall);
    Restore(folders, folders.installed);
    ASSERT_EQ(RunChild(folders, 0, 0, command), 0);
    const Snapshot twice = Settled(folders.work);
    Restore(folders, folders.fresh);
    ASSERT_EQ(RunChild(folders, L"RemoveFile vt4patch-journal.txt", 0, command), test::PowerCutExitCode);
    const Cut cut = ReadReport(folders);
    ASSERT_EQ(RunChild(folders, 0, 0, command), 0);
    EXPECT_EQ(test::DiffSnapshots(twice, Settled(folders.work)), "") << cut.state;
    Restore(folders, folders.fresh);
    ASSERT_EQ(RunChild(folders, L"RemoveFile vt4patch-journal.txt", 0, command), test::PowerCutExitCode);
    ASSERT_EQ(RunChild(folders, 0, 0, {L"uninstall", L"<game>"}), 0);
    EXPECT_EQ(test::DiffSnapshots(folders.freshSnapshot, Settled(folders.work)), "") << cut.state;
}

TEST_F(PowerCutTest, FirstInstallWithMoviesAndTextures) { Sweep("first install", gFolders->fresh, kFirstInstall); }

TEST_F(PowerCutTest, UpdateThatRemovesMoviesAndReplacesTheBundle) {
    Sweep("update", gFolders->installed, {L"install", L"<game>", L"--hd-textures", L"--bundles", L"<B>"});
}

TEST_F(PowerCutTest, Uninstall) { Sweep("uninstall", gFolders->installed, {L"uninstall", L"<game>"}); }

}  // namespace
}  // namespace vt4
