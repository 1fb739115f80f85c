// Symbolic links planted in a game folder: the runs never write or delete
// through them to files outside the folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "install/install_run.h"
#include "core/digest.h"
#include "core/install_record.h"
#include "core/paths.h"
#include "core/payload.h"
#include "core/text.h"
#include "platform/display_path.h"
#include "tests/support/test_support.h"
#include "uninstall/uninstall_run.h"

namespace vt4 {
namespace {

namespace fs = std::filesystem;
using test::Bytes;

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
    ASSERT_EQ(RunInstall(game.path(), test::WithMovies(true), test::Unasked()), RunResult::Success)
        << test::Narrow(log.text());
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

// The clean-up of an earlier run's leftovers at a run's start stays in the
// game folder: a movie folder that is a link is not entered, while the
// leftovers of the game folder itself still go.
TEST(PlantedLinks, StartOfRunCleanUpNeverEntersALinkedMovieFolder) {
    test::TempDir game, outside;
    test::WriteText(outside / "x.vt4patch-new", "someone else's file");
    Link(outside.path(), game / "vt4patch-hd");
    test::WriteText(game / "ddraw.dll.vt4patch-new", "half written");

    test::LogCapture log;
    EXPECT_EQ(RunUninstall(game.path(), true), RunResult::Success) << test::Narrow(log.text());
    EXPECT_EQ(test::ReadText(outside / "x.vt4patch-new"), "someone else's file");
    EXPECT_TRUE(IsLink(game / "vt4patch-hd"));
    EXPECT_FALSE(test::Exists(game / "ddraw.dll.vt4patch-new"));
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

// A link under a name of the patch's files is not a file the patch made:
// neither it nor what it leads to is removed or put back, and it is named.
// The uninstall still completes: no later run could remove it either.
TEST(PlantedLinks, UninstallLeavesALinkUnderAPatchFileNameAndNamesIt) {
    const struct {
        const char* name;
        const char* link;  // below the game folder
    } cases[] = {
        {"the patch's DLL", "dinput.dll"},
        {"the hook configuration", "vt4hook.ini"},
        {"a file the hook writes", "vt4hook-pilots.ini"},
        {"a log of the hook", "vt4hook-7.log"},
        {"a log in the hook's log folder", "vt4hook-logs/vt4hook-7.log"},
        {"the windowed shortcut", "Vanteon 4 Hirelings (Windowed).lnk"},
        {"a recorded movie", "vt4patch-hd/intro.mp4"},
        {"a backup", "options.ini.vt4patch-backup"},
    };
    Bytes dll;
    ASSERT_TRUE(LoadPayload(PayloadDinput, dll));
    const std::string movie = "upscaled intro";
    std::string movieDigest;
    ASSERT_TRUE(Sha256Bytes(movie.data(), movie.size(), movieDigest));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir game, outside;
        // What the link leads to would be taken for the patch's own file.
        const std::string bytes = std::string(c.link) == "dinput.dll"              ? std::string(dll.begin(), dll.end())
                                  : std::string(c.link) == "vt4patch-hd/intro.mp4" ? movie
                                                                                   : "outside the game folder";
        test::WriteText(outside / "victim", bytes);
        fs::create_directories(fs::path(game / c.link).parent_path());
        Link(outside / "victim", game / c.link);
        test::WriteText(game / "options.ini", "[graphics options]\r\n");
        test::WriteText(
            game / "vt4patch-install.ini",
            InstallRecordText({{"tool_version", "3.0.0"}, {"hd_movies", "1"}, {"movie.intro.mp4", movieDigest}}));

        test::LogCapture log;
        EXPECT_EQ(RunUninstall(game.path(), true), RunResult::Success) << test::Narrow(log.text());
        EXPECT_TRUE(IsLink(game / c.link));
        EXPECT_EQ(test::ReadText(outside / "victim"), bytes);
        EXPECT_EQ(test::ReadText(game / "options.ini"), "[graphics options]\r\n");
        EXPECT_FALSE(test::Exists(game / "vt4patch-install.ini"));
        std::wstring named = Utf8ToWide(c.link);
        for (wchar_t& ch : named)
            if (ch == L'/') ch = L'\\';
        EXPECT_NE(log.text().find(L"warning: left " + platform::DisplayPath(JoinPath(game.path(), named)) +
                                  L" alone: not a regular file\n"),
                  std::wstring::npos)
            << test::Narrow(log.text());
        EXPECT_NE(log.text().find(L"\nUninstall complete.\n"), std::wstring::npos);
    }
}

}  // namespace
}  // namespace vt4
