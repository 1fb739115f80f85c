// Paths from data files resolve below the game folder one name at a time and
// never through a link, a special file or (to be changed) a second name.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/contained_path.h"
#include "tests/support/test_support.h"

namespace vt4 {
namespace {

namespace fs = std::filesystem;
using platform::ContainedUse;
using platform::Containment;

struct Folders {
    test::TempDir game, outside;
    Folders() {
        test::WriteText(game / "Mods/Maps/arena.map", "map");
        test::WriteText(outside / "Maps/arena.map", "someone else's map");
        test::WriteText(outside / "document.txt", "someone else's document");
        fs::create_directory_symlink(fs::path(outside.path()), fs::path(game / "Linked"));
        fs::create_directory_symlink(fs::path(outside / "Maps"), fs::path(game / "Mods/LinkedMaps"));
        fs::create_symlink(fs::path(outside / "document.txt"), fs::path(game / "Mods/document.txt"));
        fs::create_symlink(fs::path(outside / "gone.txt"), fs::path(game / "Mods/dangling.txt"));
        EXPECT_EQ(::mkfifo(test::Narrow(game / "Mods/pipe.dds").c_str(), 0600), 0);
        EXPECT_EQ(::link(test::Narrow(game / "Mods/Maps/arena.map").c_str(),
                         test::Narrow(game / "Mods/arena-copy.map").c_str()),
                  0);
        test::WriteText(game / "Mods/plain.txt", "plain");
    }
};

TEST(ContainedPath, RefusesEveryWayOutAndEverySpecialName) {
    Folders f;
    struct Case {
        const wchar_t* relative;
        ContainedUse use;
        Containment expected;
        bool exists;
    };
    const Case cases[] = {
        {L"Mods/plain.txt", ContainedUse::Change, Containment::Inside, true},
        {L"mods\\MAPS\\Arena.map", ContainedUse::Read, Containment::Inside, true},
        {L"Mods/new/deeper/file.dds", ContainedUse::Change, Containment::Inside, false},
        {L"Mods/absent.txt", ContainedUse::Change, Containment::Inside, false},
        {L"Linked/document.txt", ContainedUse::Change, Containment::LinkedFolder, false},
        {L"linked/Maps/arena.map", ContainedUse::Read, Containment::LinkedFolder, false},
        {L"Mods/LinkedMaps/arena.map", ContainedUse::Change, Containment::LinkedFolder, false},
        {L"Mods/document.txt", ContainedUse::Change, Containment::NotAFile, false},
        {L"Mods/dangling.txt", ContainedUse::Read, Containment::NotAFile, false},
        {L"Mods/pipe.dds", ContainedUse::Read, Containment::NotAFile, false},
        {L"Mods/Maps", ContainedUse::Change, Containment::NotAFile, false},
        {L"Mods/plain.txt/inner", ContainedUse::Read, Containment::NotAFolder, false},
        {L"Mods/arena-copy.map", ContainedUse::Change, Containment::HardLinked, false},
        {L"Mods/arena-copy.map", ContainedUse::Read, Containment::Inside, true},
        {L"../outside.txt", ContainedUse::Read, Containment::BadName, false},
        {L"Mods/../../x", ContainedUse::Read, Containment::BadName, false},
        {L"/etc/passwd", ContainedUse::Read, Containment::BadName, false},
        {L"C:/x", ContainedUse::Read, Containment::BadName, false},
        {L"Mods//plain.txt", ContainedUse::Read, Containment::BadName, false},
        {L"Mods/./plain.txt", ContainedUse::Read, Containment::BadName, false},
        {L"", ContainedUse::Read, Containment::BadName, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(test::Narrow(c.relative));
        std::wstring full;
        bool exists = !c.exists;
        EXPECT_EQ(platform::ResolveContainedPath(f.game.path(), c.relative, c.use, full, exists), c.expected);
        if (c.expected == Containment::Inside) {
            EXPECT_EQ(exists, c.exists);
        }
    }
}

TEST(ContainedPath, GivesTheNamesAsTheFolderSpellsThem) {
    Folders f;
    std::wstring full;
    bool exists = false;
    ASSERT_EQ(platform::ResolveContainedPath(f.game.path(), L"MODS\\maps\\ARENA.MAP", ContainedUse::Read, full, exists),
              Containment::Inside);
    EXPECT_TRUE(exists);
    EXPECT_EQ(full, f.game.path() + L"\\Mods\\Maps\\arena.map");
    ASSERT_EQ(platform::ResolveContainedPath(f.game.path(), L"mods/New/a.dds", ContainedUse::Change, full, exists),
              Containment::Inside);
    EXPECT_FALSE(exists);
    EXPECT_EQ(full, f.game.path() + L"\\Mods\\New\\a.dds");
}

TEST(ContainedPath, TheGameFolderItselfMayLieBehindALink) {
    Folders f;
    test::TempDir other;
    fs::create_directory_symlink(fs::path(f.game.path()), fs::path(other / "game"));
    std::wstring full;
    bool exists = false;
    EXPECT_EQ(platform::ResolveContainedPath(other / "game", L"Mods/plain.txt", ContainedUse::Change, full, exists),
              Containment::Inside);
    EXPECT_TRUE(exists);
    EXPECT_EQ(platform::ResolveContainedPath(other / "game", L"Linked/document.txt", ContainedUse::Read, full, exists),
              Containment::LinkedFolder);
    EXPECT_EQ(platform::ResolveContainedPath(other / "missing", L"a.txt", ContainedUse::Read, full, exists),
              Containment::Unreadable);
}

}  // namespace
}  // namespace vt4
