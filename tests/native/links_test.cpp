// Symbolic links planted in a game folder: the runs never write or delete
// through them to files outside the folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "install/install_run.h"
#include "core/paths.h"
#include "tests/support/test_support.h"
#include "uninstall/uninstall_run.h"

namespace vt4 {
namespace {

namespace fs = std::filesystem;

void Link(const std::wstring& target, const std::wstring& link) {
    fs::create_symlink(fs::path(target), fs::path(link));
}

bool IsLink(const std::wstring& path) { return fs::is_symlink(fs::symlink_status(fs::path(path))); }

TEST(PlantedLinks, TemporaryFilesAreCreatedNewAndNeverFollowALink) {
    test::TempDir game, outside;
    test::MakeSampleGame(game.path());
    const char* const names[] = {"options.ini", "dinput.dll", "ddraw.dll", "vt4hook.ini", "vt4patch-install.ini"};
    // Every other link leads to a name that does not exist yet.
    bool dangling = false;
    for (const char* name : names) {
        const std::wstring victim = outside / (std::string("victim-") + name);
        if (!dangling) test::WriteText(victim, "outside the game folder");
        Link(victim, game / (std::string(name) + ".vt4patch-new"));
        dangling = !dangling;
    }
    // The movie folder, made by hand, holds a leftover link for the first movie.
    fs::create_directory(fs::path(game / "vt4patch-hd"));
    Link(outside / "victim-movie", game / "vt4patch-hd/op01_briefing.mp4.vt4patch-new");
    test::WriteText(outside / "victim-movie", "outside the game folder");

    test::LogCapture log;
    ASSERT_EQ(RunInstall(game.path(), true, test::WithMovies(true)), RunResult::Success) << test::Narrow(log.text());
    dangling = false;
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const std::wstring victim = outside / (std::string("victim-") + name);
        if (dangling) EXPECT_FALSE(test::Exists(victim));
        else EXPECT_TRUE(test::ReadText(victim) == "outside the game folder");
        dangling = !dangling;
        EXPECT_FALSE(IsLink(game / (std::string(name) + ".vt4patch-new")));
        EXPECT_FALSE(IsLink(game / name));
    }
    EXPECT_TRUE(test::ReadText(outside / "victim-movie") == "outside the game folder");
    EXPECT_FALSE(IsLink(game / "vt4patch-hd/op01_briefing.mp4"));
}

TEST(PlantedLinks, UninstallNeverEntersALinkedLogFolder) {
    test::TempDir game, outside;
    test::WriteText(outside / "vt4hook-1.log", "someone else's log");
    Link(outside.path(), game / "vt4hook-logs");
    test::WriteText(game / "vt4hook-2.log", "the hook's log");

    test::LogCapture log;
    EXPECT_EQ(RunUninstall(game.path(), true), RunResult::Success);
    EXPECT_EQ(test::ReadText(outside / "vt4hook-1.log"), "someone else's log");
    EXPECT_TRUE(IsLink(game / "vt4hook-logs"));
    EXPECT_FALSE(test::Exists(game / "vt4hook-2.log"));
    EXPECT_NE(log.text().find(L"warning: " + JoinPath(game.path(), L"vt4hook-logs") +
                              L" is a link; left it and what it leads to in place\n"),
              std::wstring::npos)
        << test::Narrow(log.text());
}

}  // namespace
}  // namespace vt4
