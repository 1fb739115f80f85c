// The game folder's own changes: each noted before it is made, made below the
// held folder, and refused with its reason.
#include "core/game_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/text.h"
#include "tests/support/fault_table.h"
#include "tests/support/note_list.h"
#include "tests/support/test_support.h"

namespace vt4 {
namespace {

namespace fs = std::filesystem;
namespace fault = test::fault;
using test::NoteList;
using Refusal = FolderChange::Refusal;

struct ReplaceCase {
    const char* name;
    std::function<void(const test::TempDir& game)> prepare;
    bool refuseNotes;
    Refusal refusal;
    const char* after;  // what options.ini reads afterwards ("" for not a file)
    bool noted;
};

// A read-only file under the name is each backend's own: the POSIX one
// refuses it (tests/native/read_only_test.cpp), the Windows one lifts the
// attribute and gives it back (tests/win32/files_test.cpp).
TEST(GameFolderReplace, WritesThroughANewNameOrRefusesWithTheReason) {
    const ReplaceCase cases[] = {
        {"a missing file is made", [](const test::TempDir&) {}, false, Refusal::None, "new", true},
        {"a file is rewritten", [](const test::TempDir& game) { test::WriteText(game / "options.ini", "old"); }, false,
         Refusal::None, "new", true},
        {"a leftover new file goes first",
         [](const test::TempDir& game) {
             test::WriteText(game / "options.ini", "old");
             test::WriteText(game / "options.ini.vt4patch-new", "leftover");
         },
         false, Refusal::None, "new", true},
        {"a change that cannot be noted is not made",
         [](const test::TempDir& game) { test::WriteText(game / "options.ini", "old"); }, true, Refusal::NotNoted,
         "old", false},
        {"a folder under the name is refused before the note",
         [](const test::TempDir& game) { fs::create_directory(fs::path(game / "options.ini")); }, false,
         Refusal::Contained, "", false},
    };
    for (const ReplaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir game;
        c.prepare(game);
        NoteList notes;
        notes.refuse = c.refuseNotes;
        GameFolder folder;
        ASSERT_TRUE(folder.Open(game.path(), &notes));
        const FolderChange made = folder.Replace(L"options.ini", "new", 3, "digest");
        EXPECT_EQ(made.refusal, c.refusal) << test::Narrow(made.Text());
        if (*c.after) {
            EXPECT_EQ(test::ReadText(game / "options.ini"), c.after);
        }
        EXPECT_FALSE(test::Exists(game / "options.ini.vt4patch-new"));
        EXPECT_EQ(
            notes.notes,
            c.noted ? std::vector<std::string>{"replaced " + test::Narrow(folder.FullPath(L"options.ini")) + " digest"}
                    : std::vector<std::string>{});
    }
}

// 1: creating the new name fails; 2: moving it onto the file fails.
TEST(GameFolderReplace, AFailedStepLeavesTheFileAsItWas) {
    for (long nth : {1L, 2L}) {
        SCOPED_TRACE(nth);
        test::TempDir game;
        test::WriteText(game / "vt4hook.ini", "old");
        GameFolder folder;
        ASSERT_TRUE(folder.Open(game.path(), nullptr));
        fault::FailNth(nth);
        const FolderChange made = folder.Replace(L"vt4hook.ini", "new", 3);
        fault::Reset();
        EXPECT_EQ(made.refusal, Refusal::Failed);
        EXPECT_EQ(test::ReadText(game / "vt4hook.ini"), "old");
        EXPECT_FALSE(test::Exists(game / "vt4hook.ini.vt4patch-new"));
    }
}

// The undo's removal of a folder the run made: gone when empty (or already
// gone), kept with all it holds otherwise, never a file in its place.
TEST(GameFolderRemoveEmptyFolder, RemovesOnlyAnEmptyFolder) {
    const struct {
        const char* name;
        std::function<void(const test::TempDir& game)> prepare;
        bool made;
        bool stays;
    } cases[] = {
        {"an empty folder goes", [](const test::TempDir& game) { fs::create_directories(fs::path(game / "a/b")); },
         true, false},
        {"a missing folder is gone already", [](const test::TempDir&) {}, true, false},
        {"a folder holding a file stays",
         [](const test::TempDir& game) { test::WriteText(game / "a/b/keep.dds", "kept"); }, false, true},
        {"a file under the name stays", [](const test::TempDir& game) { test::WriteText(game / "a/b", "kept"); }, false,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir game;
        c.prepare(game);
        const test::Snapshot before = test::TakeSnapshot(game.path());
        GameFolder folder;
        ASSERT_TRUE(folder.Open(game.path(), nullptr));
        EXPECT_EQ(static_cast<bool>(folder.RemoveEmptyFolder(L"a\\b")), c.made);
        EXPECT_EQ(test::Exists(game / "a/b"), c.stays);
        if (c.stays) {
            EXPECT_EQ(test::DiffSnapshots(before, test::TakeSnapshot(game.path())), "");
        }
    }
}

// A backup put back in one move: onto the name, whatever file is there, or
// refused with both names as they were.
TEST(GameFolderMoveOnto, PutsTheFileOntoTheNameOrLeavesBoth) {
    const struct {
        const char* name;
        std::function<void(const test::TempDir& game)> prepare;
        bool noting;
        Refusal refusal;
        const char* after;  // what options.ini reads afterwards ("" for none or not a file)
        bool backupStays;
    } cases[] = {
        {"onto a missing name", [](const test::TempDir&) {}, false, Refusal::None, "backup", false},
        {"onto a file", [](const test::TempDir& game) { test::WriteText(game / "options.ini", "patched"); }, false,
         Refusal::None, "backup", false},
        {"a folder under the name is refused",
         [](const test::TempDir& game) { fs::create_directory(fs::path(game / "options.ini")); }, false,
         Refusal::Contained, "", true},
        {"a folder that notes its changes refuses it",
         [](const test::TempDir& game) { test::WriteText(game / "options.ini", "patched"); }, true, Refusal::NotNoted,
         "patched", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir game;
        test::WriteText(game / "options.ini.vt4patch-backup", "backup");
        c.prepare(game);
        NoteList notes;
        GameFolder folder;
        ASSERT_TRUE(folder.Open(game.path(), c.noting ? &notes : nullptr));
        const FolderChange made = folder.MoveOnto(L"options.ini.vt4patch-backup", L"options.ini");
        EXPECT_EQ(made.refusal, c.refusal) << test::Narrow(made.Text());
        if (*c.after) {
            EXPECT_EQ(test::ReadText(game / "options.ini"), c.after);
        }
        EXPECT_EQ(test::Exists(game / "options.ini.vt4patch-backup"), c.backupStays);
        EXPECT_EQ(notes.notes, std::vector<std::string>{});
    }
}

TEST(GameFolderMoveOnto, AMissingBackupOrAFailedMoveChangesNothing) {
    test::TempDir game;
    test::WriteText(game / "vt4hook.ini", "patched");
    GameFolder folder;
    ASSERT_TRUE(folder.Open(game.path(), nullptr));
    EXPECT_EQ(folder.MoveOnto(L"vt4hook.ini.vt4patch-backup", L"vt4hook.ini").where, platform::Containment::NotAFile);
    test::WriteText(game / "vt4hook.ini.vt4patch-backup", "backup");
    fault::FailNth(1);
    EXPECT_EQ(folder.MoveOnto(L"vt4hook.ini.vt4patch-backup", L"vt4hook.ini").refusal, Refusal::Failed);
    fault::Reset();
    EXPECT_EQ(test::ReadText(game / "vt4hook.ini"), "patched");
    EXPECT_EQ(test::ReadText(game / "vt4hook.ini.vt4patch-backup"), "backup");
}

// What a removal found under the name tells one not there from one refused.
TEST(GameFolderRemove, SaysWhatWasUnderTheName) {
    const struct {
        const char* name;
        std::function<void(const test::TempDir& game)> prepare;
        Refusal refusal;
        platform::HeldKind found;
    } cases[] = {
        {"a file goes", [](const test::TempDir& game) { test::WriteText(game / "vt4hook.ini", "x"); }, Refusal::None,
         platform::HeldKind::File},
        {"no file", [](const test::TempDir&) {}, Refusal::Contained, platform::HeldKind::Missing},
        {"a folder stays", [](const test::TempDir& game) { fs::create_directory(fs::path(game / "vt4hook.ini")); },
         Refusal::Contained, platform::HeldKind::Folder},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir game;
        c.prepare(game);
        GameFolder folder;
        ASSERT_TRUE(folder.Open(game.path(), nullptr));
        platform::HeldName found;
        const FolderChange made = folder.Remove(L"vt4hook.ini", &found);
        EXPECT_EQ(made.refusal, c.refusal);
        EXPECT_EQ(found.kind, c.found);
        EXPECT_EQ(test::Exists(game / "vt4hook.ini"), c.found == platform::HeldKind::Folder);
    }
}

TEST(GameFolderDone, ChangesAfterTheRunStandsAreNotNoted) {
    test::TempDir game;
    NoteList notes;
    GameFolder folder;
    ASSERT_TRUE(folder.Open(game.path(), &notes));
    ASSERT_TRUE(folder.Commit());
    ASSERT_TRUE(folder.Replace(L"options.ini", "new", 3));
    EXPECT_EQ(notes.notes, std::vector<std::string>{"commit  "});
    EXPECT_EQ(test::ReadText(game / "options.ini"), "new");
}

// A change log that checks, as the set-asides are noted, that none of them
// has been made yet, and keeps each group noted.
class GroupedNotes : public NoteList {
public:
    bool SetAsideAll(const std::vector<std::pair<std::wstring, std::wstring>>& moves) override {
        if (refuse) return false;
        std::vector<std::string> group;
        for (const auto& [from, to] : moves) {
            std::wstring path = from;
            std::replace(path.begin(), path.end(), L'\\', L'/');
            EXPECT_TRUE(test::Exists(path)) << "moved before it was noted: " << test::Narrow(from);
            group.push_back(test::Narrow(from) + " > " + test::Narrow(to));
        }
        groups.push_back(group);
        return true;
    }
    std::vector<std::vector<std::string>> groups;
};

// How many times folders whose path ends with `end` ('/' between names) were
// flushed.
long FlushesOf(const std::string& end) {
    long count = 0;
    for (const auto& [path, times] : fault::FlushedFolders()) {
        std::string folder = test::Narrow(path);
        std::replace(folder.begin(), folder.end(), '\\', '/');
        if (folder.size() >= end.size() && folder.compare(folder.size() - end.size(), end.size(), end) == 0)
            count += times;
    }
    return count;
}

// Many files set aside in one call: those that may go are noted in one group
// before any moves, each folder is flushed once (or left to the caller), and
// each file that may not go stays with its reason.
TEST(GameFolderSetAsideAll, NotesTheGroupFirstAndFlushesEachFolderOnce) {
    struct Want {
        const wchar_t* name;
        Refusal refusal;
    };
    const Want files[] = {
        {L"tex\\a\\one.dds", Refusal::None},
        {L"tex\\a\\taken.dds", Refusal::InTheWay},  // its new name holds a file already
        {L"tex\\a\\gone.dds", Refusal::Contained},  // not there
        {L"tex\\a\\two.dds", Refusal::None},
        {L"tex\\b\\three.dds", Refusal::None},
        {L"tex\\b\\sub", Refusal::Contained},       // a folder
        {L"tex\\c\\four.dds", Refusal::Contained},  // a folder on the way is missing
        {L"tex\\a\\five.dds", Refusal::None},       // its folder again, after another
    };
    for (const bool flush : {true, false}) {
        SCOPED_TRACE(flush ? "flushed here" : "flushed by the caller");
        test::TempDir game;
        for (const char* name : {"one", "taken", "two", "five"})
            test::WriteText(game / ("tex/a/" + std::string(name) + ".dds"), name);
        test::WriteText(game / "tex/a/taken.dds.aside", "in the way");
        test::WriteText(game / "tex/b/three.dds", "three");
        fs::create_directories(fs::path(game / "tex/b/sub"));
        GroupedNotes notes;
        GameFolder folder;
        ASSERT_TRUE(folder.Open(game.path(), &notes));
        std::vector<std::wstring> relatives;
        for (const Want& file : files) relatives.push_back(file.name);
        fault::Reset();
        std::vector<FolderChange> each;
        folder.SetAsideAll(relatives, L".aside", each, flush);
        ASSERT_EQ(each.size(), relatives.size());
        std::vector<std::string> group;
        for (std::size_t i = 0; i < relatives.size(); ++i) {
            SCOPED_TRACE(test::Narrow(relatives[i]));
            EXPECT_EQ(each[i].refusal, files[i].refusal) << test::Narrow(each[i].Text());
            std::wstring path = relatives[i];
            std::replace(path.begin(), path.end(), L'\\', L'/');
            if (files[i].refusal == Refusal::None) {
                EXPECT_FALSE(test::Exists(game / test::Narrow(path)));
                EXPECT_TRUE(test::Exists(game / (test::Narrow(path) + ".aside")));
                group.push_back(test::Narrow(folder.FullPath(relatives[i])) + " > " +
                                test::Narrow(folder.FullPath(relatives[i] + L".aside")));
            }
        }
        EXPECT_EQ(notes.groups, std::vector<std::vector<std::string>>{group});
        EXPECT_EQ(test::ReadText(game / "tex/a/taken.dds"), "taken");
        EXPECT_EQ(test::ReadText(game / "tex/a/taken.dds.aside"), "in the way");
        EXPECT_TRUE(fs::is_directory(fs::path(game / "tex/b/sub")));
        // tex\a is held twice (five.dds comes after tex\b), so flushed twice.
        EXPECT_EQ(FlushesOf("tex/a"), flush ? 2 : 0);
        EXPECT_EQ(FlushesOf("tex/b"), flush ? 1 : 0);
        fault::Reset();
    }
}

// When the group cannot be noted nothing moves; a move that fails leaves its
// file alone and the others go.
TEST(GameFolderSetAsideAll, MovesNothingUnnotedAndNamesAFailedMove) {
    for (const bool refuse : {true, false}) {
        SCOPED_TRACE(refuse ? "the notes refused" : "one move fails");
        test::TempDir game;
        test::WriteText(game / "tex/one.dds", "one");
        test::WriteText(game / "tex/two.dds", "two");
        GroupedNotes notes;
        notes.refuse = refuse;
        GameFolder folder;
        ASSERT_TRUE(folder.Open(game.path(), &notes));
        if (!refuse) fault::FailPath(L"two.dds");
        std::vector<FolderChange> each;
        folder.SetAsideAll({L"tex\\one.dds", L"tex\\two.dds"}, L".aside", each);
        fault::Reset();
        ASSERT_EQ(each.size(), 2u);
        EXPECT_EQ(each[0].refusal, refuse ? Refusal::NotNoted : Refusal::None);
        EXPECT_EQ(each[1].refusal, refuse ? Refusal::NotNoted : Refusal::Failed);
        EXPECT_EQ(test::Exists(game / "tex/one.dds"), refuse);
        EXPECT_EQ(test::ReadText(game / "tex/two.dds"), "two");
        EXPECT_FALSE(test::Exists(game / "tex/two.dds.aside"));
    }
}

}  // namespace
}  // namespace vt4
