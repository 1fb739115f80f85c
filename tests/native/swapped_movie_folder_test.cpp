// The movie folder swapped for a link to a folder elsewhere while the install
// writes the movies: what it had found a real folder is now someone else's
// way out of the game folder. No movie, new or set aside, may be written,
// moved or deleted there.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "install/install_run.h"
#include "platform/held_folder.h"
#include "platform/new_files.h"
#include "platform/operations.h"
#include "tests/support/test_support.h"

namespace vt4 {
namespace {

namespace fs = std::filesystem;

// A table of operations in front of the one in use that swaps the movie
// folder for a link just before the install creates its `swapAt`th file
// below it, however the file is made (by its path, or relative to a folder).
struct Swapper {
    static inline const platform::Operations* below = nullptr;
    static inline std::wstring game, outside;
    static inline int creates = 0, swapAt = 0;
    static inline bool swapped = false;

    static void Count(const std::wstring& path) {
        if (swapped || path.find(L"vt4patch-hd/") == std::wstring::npos) return;
        if (++creates < swapAt) return;
        fs::rename(fs::path(game + L"/vt4patch-hd"), fs::path(game + L"/vt4patch-hd-real"));
        fs::create_directory_symlink(fs::path(outside), fs::path(game + L"/vt4patch-hd"));
        swapped = true;
    }
    static std::wstring Joined(const platform::HeldFolder& folder, const std::wstring& name) {
        std::wstring path = folder.Path() + L'/' + name;
        for (wchar_t& c : path)
            if (c == L'\\') c = L'/';
        return path;
    }
    static bool CreateNewFile(platform::NewFile& file, const std::wstring& path) {
        std::wstring slashed = path;
        for (wchar_t& c : slashed)
            if (c == L'\\') c = L'/';
        Count(slashed);
        return below->createNewFile(file, path);
    }
    static bool CreateFileIn(platform::NewFile& file, const platform::HeldFolder& folder, const std::wstring& name) {
        Count(Joined(folder, name));
        return below->createFileIn(file, folder, name);
    }
};

// An install with movies on a fresh sample game, the movie folder swapped
// before its `at`th file; what changed outside, and the run's result.
std::string InstallSwappedAt(int at, RunResult& result, std::wstring& log) {
    test::TempDir game, outside;
    test::MakeSampleGame(game.path());
    test::WriteText(outside / "keep.txt", "outside the game folder");
    const test::Snapshot before = test::TakeSnapshot(outside.path());
    Swapper::game = game.path();
    Swapper::outside = outside.path();
    Swapper::creates = 0;
    Swapper::swapAt = at;
    Swapper::swapped = false;
    Swapper::below = &platform::CurrentOperations();
    platform::Operations table = *Swapper::below;
    table.createNewFile = &Swapper::CreateNewFile;
    table.createFileIn = &Swapper::CreateFileIn;
    platform::InstallOperations(table);
    {
        test::LogCapture capture;
        result = RunInstall(game.path(), test::WithMovies(true), test::Unasked());
        log = capture.text();
    }
    platform::InstallOperations(*Swapper::below);
    EXPECT_TRUE(Swapper::swapped);
    return test::DiffSnapshots(before, test::TakeSnapshot(outside.path()));
}

TEST(SwappedMovieFolder, NoMovieIsWrittenOutsideWheneverTheFolderIsSwapped) {
    // Before the first movie, one in the middle, the last of the sample's 21.
    for (const int at : {1, 11, 21}) {
        SCOPED_TRACE(at);
        RunResult result = RunResult::Success;
        std::wstring log;
        EXPECT_EQ(InstallSwappedAt(at, result, log), "") << test::Narrow(log);
        EXPECT_EQ(result, RunResult::Failed) << test::Narrow(log);
    }
}

}  // namespace
}  // namespace vt4
