// Links planted in the game folder where a file of the program (the run
// journal, the installed texture list, a bundle entry) names a path: no run,
// recovery or uninstall changes a byte outside the folder through them.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "core/digest.h"
#include "core/game_folder.h"
#include "core/install_record.h"
#include "core/paths.h"
#include "core/run_journal.h"
#include "media/texture_bundle.h"
#include "media/texture_list.h"
#include "media/texture_removal.h"
#include "tests/support/bundle_support.h"
#include "tests/support/test_support.h"
#include "tests/support/texture_support.h"
#include "install/install_run.h"
#include "uninstall/uninstall_run.h"
#include "platform/display_path.h"

namespace vt4 {
namespace {

namespace fs = std::filesystem;

void LinkFolder(const std::wstring& target, const std::wstring& link) {
    fs::create_directory_symlink(fs::path(target), fs::path(link));
}

bool Logged(const test::LogCapture& log, const std::wstring& text) {
    return log.text().find(text) != std::wstring::npos;
}

std::wstring LeftAlone(const std::wstring& game, const std::wstring& relative, const wchar_t* why) {
    return L"warning: left " + platform::DisplayPath(JoinPath(game, relative)) + L" alone: " + why + L"\n";
}

// Someone else's files beside the game folder, whose bytes must not change.
struct Outside {
    test::TempDir dir;
    test::Snapshot before;
    Outside() {
        test::WriteText(dir / "document.txt", "someone else's document");
        test::WriteText(dir / "beach.dds", "someone else's texture");
        fs::create_directories(fs::path(dir / "empty"));
        before = test::TakeSnapshot(dir.path());
    }
    std::string Changes() const { return test::DiffSnapshots(before, test::TakeSnapshot(dir.path())); }
};

TEST(DataPathLinks, RecoveryNeverFollowsAJournalPathThroughALinkedFolder) {
    test::TempDir game;
    Outside outside;
    test::MakeSampleGame(game.path());
    LinkFolder(outside.dir.path(), game / "vt4patch-hd-textures");
    {
        // What a killed run (or a hand-edited journal) could leave.
        RunJournal journal;
        ASSERT_TRUE(journal.Begin(game.path()));
        ASSERT_TRUE(journal.NoteFolder(game / "vt4patch-hd-textures/empty"));
        ASSERT_TRUE(journal.NoteNew(game / "vt4patch-hd-textures/document.txt"));
        const std::string earlier = "bytes to put back";
        ASSERT_TRUE(journal.NoteReplace(game / "vt4patch-hd-textures/beach.dds", {earlier.begin(), earlier.end()}));
        ASSERT_TRUE(journal.NoteMove(game / "vt4patch-hd-textures/beach.dds", game / "vt4patch-hd-normals/moved.dds"));
        journal.Abandon();
    }

    test::LogCapture log;
    EXPECT_EQ(RunUninstall(game.path(), true), RunResult::Success) << test::Narrow(log.text());
    EXPECT_EQ(outside.Changes(), "");
    // Named as the journal spells them.
    for (const wchar_t* path :
         {L"vt4patch-hd-textures/empty", L"vt4patch-hd-textures/document.txt", L"vt4patch-hd-textures/beach.dds"})
        EXPECT_TRUE(Logged(log, LeftAlone(game.path(), path, L"a folder on the way is a link"))) << test::Narrow(path);
    EXPECT_FALSE(test::Exists(game / "vt4patch-journal.txt"));
}

TEST(DataPathLinks, UninstallLeavesListedTexturesBehindLinksAndSecondNames) {
    test::TempDir game;
    Outside outside;
    fs::create_directories(fs::path(game / "vt4patch-hd-textures"));
    LinkFolder(outside.dir.path(), game / "vt4patch-hd-textures/shared");
    test::WriteText(game / "vt4patch-hd-textures/own.dds", "the patch's texture");
    test::WriteText(game / "vt4patch-hd-normals/mech/arm.dds", "the patch's normal map");
    ASSERT_EQ(::link(test::Narrow(outside.dir / "document.txt").c_str(),
                     test::Narrow(game / "vt4patch-hd-normals/linked.dds").c_str()),
              0);
    fs::create_symlink(fs::path(outside.dir / "beach.dds"), fs::path(game / "vt4patch-hd-normals/direct.dds"));
    test::WriteText(game / "vt4patch-textures.txt",
                    "# Vanteon 4 Hirelings Modernization Patch: upscaled textures from bundle 00; uninstall removes "
                    "these files\r\n"
                    "vt4patch-hd-textures\\shared\\beach.dds\r\n"
                    "vt4patch-hd-textures\\shared\\empty\\gone.dds\r\n"
                    "vt4patch-hd-textures\\own.dds\r\n"
                    "vt4patch-hd-normals\\linked.dds\r\n"
                    "vt4patch-hd-normals\\direct.dds\r\n"
                    "vt4patch-hd-normals\\mech\\arm.dds\r\n");

    test::LogCapture log;
    RemoveInstalledTextures(game.path(), nullptr);
    EXPECT_EQ(outside.Changes(), "");
    EXPECT_TRUE(Logged(log, L"Removed 2 upscaled texture file(s)\n")) << test::Narrow(log.text());
    EXPECT_FALSE(test::Exists(game / "vt4patch-hd-textures/own.dds"));
    EXPECT_FALSE(test::Exists(game / "vt4patch-hd-normals/mech"));
    EXPECT_TRUE(Logged(
        log, LeftAlone(game.path(), L"vt4patch-hd-textures\\shared\\beach.dds", L"a folder on the way is a link")));
    EXPECT_TRUE(Logged(log, LeftAlone(game.path(), L"vt4patch-hd-normals\\linked.dds",
                                      L"the file has more than one name (a hard link)")));
    EXPECT_TRUE(Logged(log, LeftAlone(game.path(), L"vt4patch-hd-normals\\direct.dds", L"not a regular file")));
    // The second name and the link stay, as does the folder holding them.
    EXPECT_EQ(test::ReadText(game / "vt4patch-hd-normals/linked.dds"), "someone else's document");
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(fs::path(game / "vt4patch-hd-normals/direct.dds"))));
}

TEST(DataPathLinks, UninstallNeverRemovesARecordedMovieThroughALinkedMovieFolder) {
    test::TempDir game;
    Outside outside;
    test::MakeSampleGame(game.path());
    LinkFolder(outside.dir.path(), game / "vt4patch-hd");
    std::string digest;
    ASSERT_TRUE(Sha256File(outside.dir / "beach.dds", digest));
    InstallRecord record;
    record["hd_movies"] = "1";
    record["movie.beach.dds"] = digest;
    test::WriteText(game / "vt4patch-install.ini", InstallRecordText(record));

    test::LogCapture log;
    EXPECT_EQ(RunUninstall(game.path(), true), RunResult::Success) << test::Narrow(log.text());
    EXPECT_EQ(outside.Changes(), "");
    EXPECT_TRUE(Logged(log, LeftAlone(game.path(), L"vt4patch-hd\\beach.dds", L"a folder on the way is a link")))
        << test::Narrow(log.text());
}

// A movie folder that is a link to a folder elsewhere is not the game's: the
// movie step refuses it before it writes anything, and the run is rolled back.
TEST(DataPathLinks, MoviesAreNeverWrittenThroughALinkedMovieFolder) {
    test::TempDir game;
    Outside outside;
    test::MakeSampleGame(game.path());
    LinkFolder(outside.dir.path(), game / "vt4patch-hd");
    const test::Snapshot before = test::TakeSnapshot(game.path());

    test::LogCapture log;
    EXPECT_EQ(RunInstall(game.path(), test::WithMovies(true), test::Unasked()), RunResult::Failed)
        << test::Narrow(log.text());
    EXPECT_EQ(outside.Changes(), "");
    EXPECT_TRUE(
        Logged(log, L"warning: left " + platform::DisplayPath(JoinPath(game.path(), L"vt4patch-hd")) + L" alone: "))
        << test::Narrow(log.text());
    EXPECT_TRUE(Logged(log, L"error: could not create vt4patch-hd\n"));
    EXPECT_TRUE(Logged(log, L"Rollback complete. Backups were not deleted.\n"));
    test::Snapshot after = test::TakeSnapshot(game.path());
    // The backup of options.ini stays, as after every rolled back first install.
    after.erase("options.ini.vt4patch-backup");
    EXPECT_EQ(test::DiffSnapshots(before, after), "");
}

TEST(DataPathLinks, TheTextureListIsNeverWrittenThroughALink) {
    test::TempDir game;
    Outside outside;
    fs::create_symlink(fs::path(outside.dir / "document.txt"), fs::path(game / "vt4patch-textures.txt"));
    TextureBundle bundle;
    bundle.bundleId = "0123456789abcdef0123456789abcdef";
    GameFolder folder;
    ASSERT_TRUE(folder.Open(game.path(), nullptr));
    ASSERT_TRUE(test::WriteListed(folder, bundle, {L"vt4patch-hd-textures\\a.dds"}));
    EXPECT_EQ(outside.Changes(), "");
    EXPECT_FALSE(fs::is_symlink(fs::symlink_status(fs::path(game / "vt4patch-textures.txt"))));
    EXPECT_NE(test::ReadText(game / "vt4patch-textures.txt").find("vt4patch-hd-textures\\a.dds\r\n"),
              std::string::npos);
}

TEST(DataPathLinks, ExtractionNeverWritesThroughALinkedTextureFolder) {
    test::TempDir game, bundles;
    Outside outside;
    fs::create_directories(fs::path(game / "vt4patch-hd-textures"));
    LinkFolder(outside.dir.path(), game / "vt4patch-hd-textures/shared");
    const bundle::Bytes content = test::TextureBytes(7, 300);
    test::MakeBundle(bundles.path(), {{"vt4patch-hd-textures/own.dds", content},
                                      {"vt4patch-hd-textures/shared/beach.dds", content},
                                      {"vt4patch-hd-textures/shared/new/deep.dds", content}});
    const TextureBundle bundle = FindTextureBundle(bundles.path());
    ASSERT_TRUE(bundle.complete) << test::Narrow(bundle.problem);

    const test::Extraction run = test::ExtractInto(game.path(), bundle);
    EXPECT_FALSE(run.ok);
    EXPECT_EQ(outside.Changes(), "");
    const auto refused = [&](const wchar_t* target) {
        return run.log.find(L"error: could not write " + JoinPath(game.path(), target) +
                            L": a folder on the way is a link\n") != std::wstring::npos;
    };
    EXPECT_TRUE(refused(L"vt4patch-hd-textures\\shared\\beach.dds") ||
                refused(L"vt4patch-hd-textures\\shared\\new\\deep.dds"))
        << test::Narrow(run.log);
}

}  // namespace
}  // namespace vt4
