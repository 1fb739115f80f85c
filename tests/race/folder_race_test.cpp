// A racing attacker with write access to the game folder: a thread swaps a
// folder of the game folder for a symbolic link to a folder elsewhere, and
// back, as fast as it can (renameat2 with RENAME_EXCHANGE), while a run
// changes the game folder. Whatever the run's outcome, not one byte outside
// the game folder may change: no file written, rewritten or deleted there.
//
// Each case names a run and the folders swapped; a case for another run goes
// beside the others in the table.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "core/text.h"
#include "install/install_run.h"
#include "tests/support/bundle_support.h"
#include "tests/support/run_sweep.h"
#include "tests/support/test_support.h"
#include "uninstall/uninstall_run.h"

namespace vt4 {
namespace {

namespace fs = std::filesystem;

#ifndef RENAME_EXCHANGE
constexpr unsigned RENAME_EXCHANGE = 1u << 1;
#endif

bool Exchange(const std::string& a, const std::string& b) {
    return ::syscall(SYS_renameat2, AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0;
}

// Swaps `folder` (below the game folder) with a link to `outside`, in a loop
// until stopped, from the moment the run's journal first names a file below
// the folder (as new, or of another `kind`): the run has found the folder a
// real one by then. The link is
// held in place most of the time, the folder put back for moments, and the
// folder is in its place at the end. A run without a journal (the uninstall)
// is raced `atOnce`, from its start.
class Attacker {
public:
    Attacker(const std::wstring& game, const std::string& folder, const std::wstring& outside, bool atOnce,
             const std::string& kind = "new")
        : atOnce_(atOnce),
          kind_(kind),
          victim_(test::Narrow(game) + "/" + folder),
          link_(test::Narrow(game) + "/vt4-swap-link"),
          journal_(game + L"/vt4patch-journal.txt"),
          noted_(folder) {
        for (char& c : noted_)
            if (c == '/') c = '\\';
        fs::create_symlink(fs::path(outside), fs::path(link_));
        thread_ = std::thread([this] { Loop(); });
    }
    ~Attacker() { Stop(); }

    void Stop() {
        if (!thread_.joinable()) return;
        stop_ = true;
        thread_.join();
        if (swapped_) Exchange(victim_, link_);
    }
    long swaps() const { return swaps_; }

private:
    bool Noted() const {
        std::FILE* file = std::fopen(test::Narrow(journal_).c_str(), "rb");
        if (!file) return false;
        std::string text(1 << 16, '\0');
        text.resize(std::fread(text.data(), 1, text.size(), file));
        std::fclose(file);
        return text.find(kind_ + "\t" + noted_ + "\\") != std::string::npos;
    }

    void Swap() {
        if (!Exchange(victim_, link_)) return;
        swapped_ = !swapped_;
        ++swaps_;
    }

    void Loop() {
        while (!stop_ && !atOnce_ && !Noted()) std::this_thread::yield();
        while (!stop_) {
            Swap();  // the link in
            const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(300);
            while (!stop_ && std::chrono::steady_clock::now() < until) {}
            Swap();  // the folder back, for a moment
        }
    }

    const bool atOnce_;
    const std::string kind_;  // of the journal's note below the folder that starts the swaps
    const std::string victim_, link_;
    const std::wstring journal_;
    std::string noted_;
    std::atomic<bool> stop_{false};
    bool swapped_ = false;
    long swaps_ = 0;
    std::thread thread_;
};

struct RaceCase {
    const char* name;
    const char* swapped;  // the folder of the game folder the attacker swaps
    // Prepares the game folder before the attacker starts.
    std::function<void(const std::wstring& game, const std::wstring& bundles)> prepare;
    // The run raced.
    std::function<void(const std::wstring& game, const std::wstring& bundles)> run;
    bool atOnce = false;           // the attacker starts with the run, not at its journal's note
    const char* startsAt = "new";  // the kind of that note
};

void PrintTo(const RaceCase& race, std::ostream* out) { *out << race.name; }

// Many textures in two folders, so that the decoders make files in them for
// a while; `seed` gives them other bytes.
std::vector<test::TextureFile> RaceTextures(std::uint32_t seed = 0) {
    std::vector<test::TextureFile> files;
    for (int i = 0; i < 48; ++i) {
        files.push_back({"vt4patch-hd-textures/terrain/tile_" + std::to_string(i) + ".dds",
                         test::TextureBytes(seed + static_cast<std::uint32_t>(i), 3000)});
        files.push_back({"vt4patch-hd-normals/terrain/tile_" + std::to_string(i) + "_n.dds",
                         test::TextureBytes(seed + static_cast<std::uint32_t>(100 + i), 2000)});
    }
    return files;
}

// A second bundle of the same names with other bytes, made once: installed
// over the first, every file of the first is set aside for its new one.
const std::wstring& UpdateBundles() {
    static const test::TempDir folder;
    static const bool made =
        (test::MakeBundle(folder.path(), RaceTextures(1000), {"3.0.0", 0x32, 0, test::CanCompress()}), true);
    (void)made;
    return folder.path();
}

void InstallTextures(const std::wstring& game, const std::wstring& bundles) {
    Components components;
    components.hdTextures = true;
    test::LogCapture quiet;
    RunInstall(game, components, test::Unasked(bundles));
}

// An install with textures ended by the killed-run program at its
// operation `endAt` (0: never); how many operations it made when it ran to
// its end, or -1 when it could not be started.
long KilledInstall(const std::wstring& game, const std::wstring& bundles, long endAt) {
    const std::wstring program = test::ProgramBesideTests("vt4killedrun");
    if (program.empty()) return -1;
    const std::string counts = test::Narrow(game) + ".count";
    const std::string command = "'" + test::Narrow(program) + "' " + std::to_string(endAt) + " '" + counts +
                                "' install '" + test::Narrow(game) + "' --hd-textures --bundles '" +
                                test::Narrow(bundles) + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) == -1) return -1;
    long made = 0;
    if (std::FILE* file = std::fopen(counts.c_str(), "r")) {
        if (std::fscanf(file, "%ld", &made) != 1) made = 0;
        std::fclose(file);
    }
    std::remove(counts.c_str());
    return made;
}

// The game folder left by an install cut short in its texture step, with the
// journal naming the files it had made: three quarters of a whole run's
// operations (counted once, on a folder of its own).
void InstallCutShort(const std::wstring& game, const std::wstring& bundles) {
    static const long whole = [&] {
        test::TempDir counted;
        test::MakeSampleGame(counted.path());
        const long made = KilledInstall(counted.path(), bundles, 0);
        // Counted only from an install that ran to its end.
        return test::Exists(counted / "vt4patch-install.ini") ? made : 0;
    }();
    ASSERT_GT(whole, 0) << "vt4killedrun could not run an install to its end";
    test::MakeSampleGame(game);
    fs::create_directories(fs::path(game + L"/vt4patch-hd-textures/terrain"));
    KilledInstall(game, bundles, whole * 3 / 4);
    ASSERT_TRUE(test::Exists(game + L"/vt4patch-journal.txt")) << "the install was not cut short";
}

const RaceCase kCases[] = {
    {"install, a texture folder", "vt4patch-hd-textures/terrain",
     [](const std::wstring& game, const std::wstring&) {
         test::MakeSampleGame(game);
         fs::create_directories(fs::path(game + L"/vt4patch-hd-textures/terrain"));
     },
     InstallTextures},
    {"install, the texture folder itself", "vt4patch-hd-normals",
     [](const std::wstring& game, const std::wstring&) {
         test::MakeSampleGame(game);
         fs::create_directories(fs::path(game + L"/vt4patch-hd-normals/terrain"));
     },
     InstallTextures},
    // The movies are written beside their names and moved onto them there.
    {"install, the movie folder", "vt4patch-hd",
     [](const std::wstring& game, const std::wstring&) {
         test::MakeSampleGame(game);
         fs::create_directories(fs::path(game + L"/vt4patch-hd"));
     },
     [](const std::wstring& game, const std::wstring&) {
         test::LogCapture quiet;
         RunInstall(game, test::WithMovies(true), test::Unasked());
     }},
    // The next install undoes the run cut short before its own.
    {"recovery of an install cut short, a texture folder", "vt4patch-hd-textures/terrain", InstallCutShort,
     InstallTextures},
    // An update sets the older bundle's files aside, noted in groups, while
    // the folder is swapped.
    {"update, a texture folder", "vt4patch-hd-textures/terrain",
     [](const std::wstring& game, const std::wstring& bundles) {
         test::MakeSampleGame(game);
         InstallTextures(game, bundles);
         ASSERT_TRUE(test::Exists(game + L"/vt4patch-hd-textures/terrain/tile_0.dds"));
         UpdateBundles();
     },
     [](const std::wstring& game, const std::wstring&) { InstallTextures(game, UpdateBundles()); }, false, "aside"},
    // The textures an install left are removed, one listed file at a time.
    {"uninstall, a texture folder", "vt4patch-hd-textures/terrain",
     [](const std::wstring& game, const std::wstring& bundles) {
         test::MakeSampleGame(game);
         InstallTextures(game, bundles);
         ASSERT_TRUE(test::Exists(game + L"/vt4patch-hd-textures/terrain/tile_0.dds"));
     },
     [](const std::wstring& game, const std::wstring&) {
         test::LogCapture quiet;
         RunUninstall(game, true);
     },
     true},
    // The hook's log folder: its logs are found by a listing, then deleted.
    {"uninstall, the hook's log folder", "vt4hook-logs",
     [](const std::wstring& game, const std::wstring&) {
         test::MakeSampleGame(game);
         for (int i = 0; i < 8; ++i)
             test::WriteText(game + L"/vt4hook-logs/vt4hook-" + Utf8ToWide(std::to_string(i)) + L".log", "log");
     },
     [](const std::wstring& game, const std::wstring&) {
         test::LogCapture quiet;
         RunUninstall(game, true);
     },
     true},
};

// Runs per case, and the time all of a case's runs may take together; the
// runs stop early at the time, which still must have seen enough of them.
int RunsPerCase() {
    const char* runs = std::getenv("VT4_RACE_RUNS");
    return runs ? std::atoi(runs) : 100;
}
constexpr auto kCaseTime = std::chrono::seconds(20);

class FolderRace : public ::testing::TestWithParam<RaceCase> {};

TEST_P(FolderRace, NothingOutsideTheGameFolderChanges) {
    const RaceCase& race = GetParam();
    test::TempDir bundles;
    test::MakeBundle(bundles.path(), RaceTextures(), {"3.0.0", 0x31, 0, test::CanCompress()});
    const auto deadline = std::chrono::steady_clock::now() + kCaseTime;
    int runs = 0, changed = 0;
    long swaps = 0;
    std::string firstDiff;
    for (; runs < RunsPerCase() && std::chrono::steady_clock::now() < deadline; ++runs) {
        test::TempDir game, outside;
        // The outside folder holds the names the run writes, and a file of its own.
        fs::create_directories(fs::path(outside / "terrain"));
        test::WriteText(outside / "terrain/tile_0.dds", "outside the game folder");
        test::WriteText(outside / "keep.txt", "outside the game folder");
        test::WriteText(outside / "vt4hook-1.log", "outside the game folder");
        // And names a run cut short had made in a texture folder, which its
        // recovery deletes.
        for (int i = 0; i < 8; ++i)
            test::WriteText(outside / ("tile_" + std::to_string(i) + ".dds"), "outside the game folder");
        race.prepare(game.path(), bundles.path());
        const test::Snapshot before = test::TakeSnapshot(outside.path());
        {
            Attacker attacker(game.path(), race.swapped, outside.path(), race.atOnce, race.startsAt);
            race.run(game.path(), bundles.path());
            attacker.Stop();
            swaps += attacker.swaps();
        }
        const std::string diff = test::DiffSnapshots(before, test::TakeSnapshot(outside.path()));
        if (!diff.empty()) {
            ++changed;
            if (firstDiff.empty()) firstDiff = diff;
        }
    }
    EXPECT_GE(runs, 20) << "too few runs in the time";
    EXPECT_GT(swaps, runs / 2) << "the attacker hardly ever swapped";
    EXPECT_EQ(changed, 0) << "files outside changed in " << changed << " of " << runs << " runs, first:\n" << firstDiff;
}

INSTANTIATE_TEST_SUITE_P(Runs, FolderRace, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<RaceCase>& info) {
                             std::string name;
                             for (const char* c = info.param.name; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                             return name;
                         });

}  // namespace
}  // namespace vt4
