// Links in the game folder meet the folder object's replacing of a file: a
// link under the name is replaced itself, a linked folder on the way refused,
// and nothing outside the folder changes either way.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/game_folder.h"
#include "run/run_changes.h"
#include "tests/support/test_support.h"

namespace vt4 {
namespace {

namespace fs = std::filesystem;
using Refusal = FolderChange::Refusal;

TEST(GameFolderLinks, ALinkUnderTheNameIsReplacedItselfNeverFollowed) {
    test::TempDir game, outside;
    test::WriteText(outside / "victim.ini", "outside the game folder");
    fs::create_symlink(fs::path(outside / "victim.ini"), fs::path(game / "options.ini"));
    GameFolder folder;
    ASSERT_TRUE(folder.Open(game.path(), nullptr));
    ASSERT_TRUE(folder.Replace(L"options.ini", "new", 3));
    EXPECT_FALSE(fs::is_symlink(fs::symlink_status(fs::path(game / "options.ini"))));
    EXPECT_EQ(test::ReadText(game / "options.ini"), "new");
    EXPECT_EQ(test::ReadText(outside / "victim.ini"), "outside the game folder");
}

// In a run that keeps a journal, the link replaced keeps nothing of the file
// it leads to for the undoing: no file of the game folder takes the outside
// file's bytes, and the rollback removes the file written under the name.
TEST(GameFolderLinks, AReplacedLinkKeepsNoneOfItsTargetsBytesForTheUndoing) {
    test::TempDir game, outside;
    test::WriteText(outside / "victim.dll", "outside the game folder");
    fs::create_symlink(fs::path(outside / "victim.dll"), fs::path(game / "dinput.dll"));
    RunChanges changes;
    ASSERT_TRUE(changes.Begin(game.path()));
    GameFolder folder;
    ASSERT_TRUE(folder.Open(game.path(), &changes));
    ASSERT_TRUE(folder.Replace(L"dinput.dll", "new", 3));
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(fs::path(game.path()))) {
        if (entry.is_regular_file()) {
            EXPECT_NE(test::ReadText(entry.path().wstring()), "outside the game folder") << entry.path();
        }
    }

    test::LogCapture log;
    EXPECT_TRUE(changes.RollBack()) << test::Narrow(log.text());
    EXPECT_FALSE(test::Exists(game / "dinput.dll"));
    EXPECT_EQ(test::ReadText(outside / "victim.dll"), "outside the game folder");
}

TEST(GameFolderLinks, ALinkedFolderOnTheWayIsRefused) {
    test::TempDir game, outside;
    test::WriteText(outside / "vt4hook.ini", "outside the game folder");
    fs::create_directory_symlink(fs::path(outside.path()), fs::path(game / "hook"));
    GameFolder folder;
    ASSERT_TRUE(folder.Open(game.path(), nullptr));
    const FolderChange made = folder.Replace(L"hook\\vt4hook.ini", "new", 3);
    EXPECT_EQ(made.refusal, Refusal::Contained);
    EXPECT_EQ(made.where, platform::Containment::LinkedFolder);
    EXPECT_EQ(test::ReadText(outside / "vt4hook.ini"), "outside the game folder");
    EXPECT_FALSE(test::Exists(outside / "vt4hook.ini.vt4patch-new"));
}

// A backup put back onto a name that is a link replaces the link itself; a
// link under the backup's name is no backup, and nothing is put back from it.
TEST(GameFolderLinks, AMoveOntoTheNameReplacesALinkAndRefusesOneAsTheSource) {
    test::TempDir game, outside;
    test::WriteText(outside / "victim.ini", "outside the game folder");
    fs::create_symlink(fs::path(outside / "victim.ini"), fs::path(game / "options.ini"));
    test::WriteText(game / "options.ini.vt4patch-backup", "backup");
    fs::create_symlink(fs::path(outside / "victim.ini"), fs::path(game / "vt4hook.ini.vt4patch-backup"));
    test::WriteText(game / "vt4hook.ini", "patched");
    GameFolder folder;
    ASSERT_TRUE(folder.Open(game.path(), nullptr));

    ASSERT_TRUE(folder.MoveOnto(L"options.ini.vt4patch-backup", L"options.ini"));
    EXPECT_FALSE(fs::is_symlink(fs::symlink_status(fs::path(game / "options.ini"))));
    EXPECT_EQ(test::ReadText(game / "options.ini"), "backup");

    const FolderChange refused = folder.MoveOnto(L"vt4hook.ini.vt4patch-backup", L"vt4hook.ini");
    EXPECT_EQ(refused.where, platform::Containment::NotAFile);
    EXPECT_EQ(test::ReadText(game / "vt4hook.ini"), "patched");
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(fs::path(game / "vt4hook.ini.vt4patch-backup"))));
    EXPECT_EQ(test::ReadText(outside / "victim.ini"), "outside the game folder");
}

TEST(GameFolderLinks, ARemovalRefusesALinkAndSaysSo) {
    test::TempDir game, outside;
    test::WriteText(outside / "victim.dll", "outside the game folder");
    fs::create_symlink(fs::path(outside / "victim.dll"), fs::path(game / "dinput.dll"));
    GameFolder folder;
    ASSERT_TRUE(folder.Open(game.path(), nullptr));
    platform::HeldName found;
    const FolderChange refused = folder.Remove(L"dinput.dll", &found);
    EXPECT_EQ(refused.where, platform::Containment::NotAFile);
    EXPECT_EQ(found.kind, platform::HeldKind::Link);
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(fs::path(game / "dinput.dll"))));
    EXPECT_EQ(test::ReadText(outside / "victim.dll"), "outside the game folder");
}

// A file that a user keeps private stays private when the patch rewrites it.
TEST(GameFolderLinks, TheRewrittenFileKeepsItsMode) {
    test::TempDir game;
    test::WriteText(game / "options.ini", "old");
    fs::permissions(fs::path(game / "options.ini"), fs::perms::owner_read | fs::perms::owner_write);
    GameFolder folder;
    ASSERT_TRUE(folder.Open(game.path(), nullptr));
    ASSERT_TRUE(folder.Replace(L"options.ini", "new", 3));
    EXPECT_EQ(fs::status(fs::path(game / "options.ini")).permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

// A backup keeps the mode of its file, so that restoring it gives the file
// back as it was: a private one stays private, a read-only one read-only.
TEST(GameFolderLinks, ACopyKeepsItsSourcesMode) {
    for (const fs::perms mode : {fs::perms::owner_read | fs::perms::owner_write,
                                 fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read}) {
        SCOPED_TRACE(static_cast<int>(mode));
        test::TempDir game;
        test::WriteText(game / "options.ini", "the user's");
        fs::permissions(fs::path(game / "options.ini"), mode);
        GameFolder folder;
        ASSERT_TRUE(folder.Open(game.path(), nullptr));
        ASSERT_TRUE(folder.CopyNew(L"options.ini", L"options.ini.vt4patch-backup"));
        EXPECT_EQ(test::ReadText(game / "options.ini.vt4patch-backup"), "the user's");
        EXPECT_EQ(fs::status(fs::path(game / "options.ini.vt4patch-backup")).permissions(), mode);
    }
}

}  // namespace
}  // namespace vt4
