// The power-cut model of the crash tests: which states a file system may show
// after the power goes, given what a run wrote, renamed and flushed.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/power_cut.h"

namespace vt4::test {
namespace {

std::vector<unsigned char> B(const std::string& text) { return std::vector<unsigned char>(text.begin(), text.end()); }

DiskNode File(const std::string& text) { return DiskNode{false, B(text)}; }
DiskNode Folder() { return DiskNode{true, {}}; }

// Every state the log may leave, over many seeds.
std::vector<DiskState> ReachableStates(const PowerCutLog& log) {
    std::vector<DiskState> states;
    for (unsigned seed = 1; seed <= 40; ++seed)
        for (const CutState& state : log.ChooseStates(seed, 12)) {
            DiskState after = log.AfterCut(state);
            if (std::find(states.begin(), states.end(), after) == states.end()) states.push_back(after);
        }
    return states;
}

bool Reaches(const PowerCutLog& log, const DiskState& wanted) {
    const std::vector<DiskState> states = ReachableStates(log);
    return std::find(states.begin(), states.end(), wanted) != states.end();
}

TEST(PowerCut, EverythingFlushedLeavesOneStateTheCurrentOne) {
    PowerCutLog log({{"game.exe", File("old")}});
    ASSERT_TRUE(log.CreateFile("new.txt"));
    ASSERT_TRUE(log.Write("new.txt", 0, B("hello")));
    ASSERT_TRUE(log.FlushFile("new.txt"));
    ASSERT_TRUE(log.FlushFolder(""));
    const std::vector<CutState> states = log.ChooseStates(7, 5);
    ASSERT_EQ(states.size(), 1u);
    EXPECT_EQ(log.AfterCut(states[0]), log.Current());
    EXPECT_EQ(log.Current(), (DiskState{{"game.exe", File("old")}, {"new.txt", File("hello")}}));
    EXPECT_EQ(log.Describe(states[0]), "everything flushed");
}

TEST(PowerCut, TheFirstStateLosesEverythingNotFlushedAndTheSecondKeepsIt) {
    PowerCutLog log({{"game.exe", File("old")}, {"options.ini", File("a=1")}});
    ASSERT_TRUE(log.CreateFile("new.txt"));
    ASSERT_TRUE(log.Write("new.txt", 0, B("hello")));
    ASSERT_TRUE(log.Truncate("options.ini", 0));
    ASSERT_TRUE(log.Write("options.ini", 0, B("a=2")));
    ASSERT_TRUE(log.Remove("game.exe"));
    const std::vector<CutState> states = log.ChooseStates(7, 8);
    ASSERT_GE(states.size(), 4u);
    EXPECT_EQ(log.AfterCut(states[0]), (DiskState{{"game.exe", File("old")}, {"options.ini", File("a=1")}}));
    EXPECT_EQ(log.AfterCut(states[1]), log.Current());
    EXPECT_EQ(log.Current(), (DiskState{{"new.txt", File("hello")}, {"options.ini", File("a=2")}}));
}

// Unflushed bytes: dropped, kept, or torn at the length as written with a
// tail of zeros or of the bytes the file had.
TEST(PowerCut, UnflushedBytesAreDroppedKeptOrTorn) {
    PowerCutLog log({{"options.ini", File("abcdef")}});
    ASSERT_TRUE(log.Write("options.ini", 2, B("XYZWVU")));  // "abXYZWVU"
    ASSERT_EQ(log.UnflushedFiles(), std::vector<std::string>{"options.ini"});
    struct Case {
        DataFate fate;
        std::size_t tear;
        std::string shown;
    };
    const Case cases[] = {
        {DataFate::Dropped, 0, "abcdef"},
        {DataFate::Kept, 0, "abXYZWVU"},
        {DataFate::TornZeros, 4, std::string("abXY\0\0\0\0", 8)},
        {DataFate::TornOld, 4, std::string("abXYef\0\0", 8)},
        {DataFate::TornOld, 0, std::string("abcdef\0\0", 8)},
        {DataFate::TornZeros, 99, "abXYZWVU"},
    };
    for (const Case& c : cases) {
        CutState state;
        state.data["options.ini"] = {c.fate, c.tear};
        SCOPED_TRACE(log.Describe(state));
        EXPECT_EQ(log.AfterCut(state), (DiskState{{"options.ini", File(c.shown)}}));
    }
    EXPECT_TRUE(Reaches(log, {{"options.ini", File("abcdef")}}));
    EXPECT_TRUE(Reaches(log, {{"options.ini", File("abXYZWVU")}}));
}

// A folder's changes reach the disk in the order they were made: any first
// few, never a later one without the earlier ones.
TEST(PowerCut, AFoldersChangesAreKeptInOrder) {
    PowerCutLog log({{"c", File("c")}});
    ASSERT_TRUE(log.CreateFile("a"));
    ASSERT_TRUE(log.CreateFile("b"));
    ASSERT_TRUE(log.Remove("c"));
    ASSERT_TRUE(log.FlushFile("a"));
    ASSERT_TRUE(log.FlushFile("b"));
    EXPECT_EQ((log.UnflushedChanges()), (std::map<std::string, std::size_t>{{"", 3}}));
    const std::vector<DiskState> expected = {
        {{"c", File("c")}},
        {{"a", File("")}, {"c", File("c")}},
        {{"a", File("")}, {"b", File("")}, {"c", File("c")}},
        {{"a", File("")}, {"b", File("")}},
    };
    for (std::size_t kept = 0; kept <= 3; ++kept) {
        CutState state;
        state.keptChanges[""] = kept;
        EXPECT_EQ(log.AfterCut(state), expected[kept]) << kept;
    }
    std::vector<DiskState> reached = ReachableStates(log);
    std::sort(reached.begin(), reached.end());
    std::vector<DiskState> all = expected;
    std::sort(all.begin(), all.end());
    EXPECT_EQ(reached, all);
}

// Folders keep their changes independently of one another; a new folder
// undone takes everything in it along.
TEST(PowerCut, FoldersKeepTheirChangesApart) {
    PowerCutLog log({{"Movies", Folder()}});
    ASSERT_TRUE(log.MakeFolder("Textures"));
    ASSERT_TRUE(log.CreateFile("Textures/t1.dds"));
    ASSERT_TRUE(log.FlushFolder("Textures"));
    ASSERT_TRUE(log.CreateFile("Movies/intro.bik"));
    EXPECT_TRUE(Reaches(log, {{"Movies", Folder()}}));
    EXPECT_TRUE(Reaches(log, {{"Movies", Folder()}, {"Movies/intro.bik", File("")}}));
    EXPECT_TRUE(Reaches(log, {{"Movies", Folder()}, {"Textures", Folder()}, {"Textures/t1.dds", File("")}}));
    // Flushed inside, but the folder's own name was never flushed.
    EXPECT_FALSE(Reaches(log, {{"Movies", Folder()}, {"Textures", Folder()}}));
    EXPECT_EQ(ReachableStates(log).size(), 4u);
}

// The zero-length file after a rename: the bytes of a file not flushed
// before it was renamed over another may be gone while the rename stays.
TEST(PowerCut, ARenameKeptCanShowAFileWhoseBytesWereNeverFlushed) {
    PowerCutLog log({{"vt4hook.ini", File("old settings")}});
    ASSERT_TRUE(log.CreateFile("vt4hook.ini.new"));
    ASSERT_TRUE(log.Write("vt4hook.ini.new", 0, B("new settings")));
    ASSERT_TRUE(log.Rename("vt4hook.ini.new", "vt4hook.ini"));
    ASSERT_TRUE(log.FlushFolder(""));
    EXPECT_EQ(log.Current(), (DiskState{{"vt4hook.ini", File("new settings")}}));
    EXPECT_TRUE(Reaches(log, {{"vt4hook.ini", File("")}}));
    EXPECT_FALSE(Reaches(log, {{"vt4hook.ini", File("old settings")}}));
    // Flushed before the rename, the file is whole or the rename undone.
    PowerCutLog flushed({{"vt4hook.ini", File("old settings")}});
    ASSERT_TRUE(flushed.CreateFile("vt4hook.ini.new"));
    ASSERT_TRUE(flushed.Write("vt4hook.ini.new", 0, B("new settings")));
    ASSERT_TRUE(flushed.FlushFile("vt4hook.ini.new"));
    ASSERT_TRUE(flushed.Rename("vt4hook.ini.new", "vt4hook.ini"));
    std::vector<DiskState> reached = ReachableStates(flushed);
    std::sort(reached.begin(), reached.end());
    EXPECT_EQ(reached, (std::vector<DiskState>{
                           {{"vt4hook.ini", File("new settings")}},
                           {{"vt4hook.ini", File("old settings")}},
                           {{"vt4hook.ini", File("old settings")}, {"vt4hook.ini.new", File("new settings")}}}));
}

// A rename inside a folder is one change: the file is under one of its names,
// never under none or both.
TEST(PowerCut, ARenameIsUnderOneNameOrTheOther) {
    PowerCutLog log({{"imagehlp.dll", File("library")}});
    ASSERT_TRUE(log.Rename("imagehlp.dll", "imagehlp.dll.vt4aside"));
    std::vector<DiskState> reached = ReachableStates(log);
    std::sort(reached.begin(), reached.end());
    EXPECT_EQ(reached, (std::vector<DiskState>{{{"imagehlp.dll", File("library")}},
                                               {{"imagehlp.dll.vt4aside", File("library")}}}));
}

// Between folders, a rename is kept by both or by neither, and what each
// folder did before it may still be kept alone.
TEST(PowerCut, ARenameBetweenFoldersIsKeptByBothOrNeither) {
    PowerCutLog log({{"a", Folder()}, {"b", Folder()}, {"a/f", File("f")}});
    ASSERT_TRUE(log.CreateFile("b/first"));
    ASSERT_TRUE(log.FlushFile("b/first"));
    ASSERT_TRUE(log.Rename("a/f", "b/f"));
    for (std::size_t a = 0; a <= 1; ++a)
        for (std::size_t b = 0; b <= 2; ++b) {
            CutState state;
            state.keptChanges["a"] = a;
            state.keptChanges["b"] = b;
            const DiskState after = log.AfterCut(state);
            SCOPED_TRACE(log.Describe(state));
            EXPECT_NE(after.count("a/f") == 1, after.count("b/f") == 1);
            EXPECT_EQ(after.count("b/first"), b >= 1 ? 1u : 0u);
        }
}

// A file deleted whose delete is undone shows the bytes it had on the disk.
TEST(PowerCut, ADeleteUndoneShowsTheFlushedBytes) {
    PowerCutLog log({{"vt4patch-journal.txt", File("head\n")}});
    ASSERT_TRUE(log.Write("vt4patch-journal.txt", 5, B("line\n")));
    ASSERT_TRUE(log.FlushFile("vt4patch-journal.txt"));
    ASSERT_TRUE(log.Write("vt4patch-journal.txt", 10, B("more\n")));
    ASSERT_TRUE(log.Remove("vt4patch-journal.txt"));
    EXPECT_TRUE(log.Current().empty());
    EXPECT_TRUE(Reaches(log, {{"vt4patch-journal.txt", File("head\nline\n")}}));
    EXPECT_TRUE(Reaches(log, {}));
}

TEST(PowerCut, ChangesThatDoNotMatchTheFolderAreRefused) {
    PowerCutLog log({{"Movies", Folder()}, {"game.exe", File("x")}});
    EXPECT_FALSE(log.CreateFile("game.exe"));
    EXPECT_FALSE(log.CreateFile("Missing/file"));
    EXPECT_FALSE(log.Write("nothing.txt", 0, B("x")));
    EXPECT_FALSE(log.Rename("nothing.txt", "other.txt"));
    EXPECT_FALSE(log.Rename("game.exe", "Movies"));
    EXPECT_FALSE(log.FlushFolder("game.exe"));
    ASSERT_TRUE(log.CreateFile("Movies/intro.bik"));
    EXPECT_FALSE(log.Remove("Movies"));
    EXPECT_FALSE(log.MakeFolder("Movies"));
}

// A file stays itself across a rename: what is written to it through its id
// shows under its new name.
TEST(PowerCut, AFileIsTheSameFileUnderANewName) {
    PowerCutLog log({{"Data", Folder()}, {"Data/Old.txt", File("a")}});
    const std::optional<std::size_t> file = log.FileAt("Data/Old.txt");
    ASSERT_TRUE(file);
    EXPECT_FALSE(log.FileAt("Data"));
    ASSERT_TRUE(log.Rename("Data/Old.txt", "Data/new.txt"));
    ASSERT_TRUE(log.Write(*file, log.SizeOf(*file), B("b")));
    ASSERT_TRUE(log.FlushFolder("Data"));
    EXPECT_EQ(log.Current(), (DiskState{{"Data", Folder()}, {"Data/new.txt", File("ab")}}));
    EXPECT_EQ(log.UnflushedFiles(), std::vector<std::string>{"Data/new.txt"});
    EXPECT_EQ(log.Spelled("data/NEW.TXT"), "Data/new.txt");
    EXPECT_EQ(log.Spelled("DATA/Other.txt"), "Data/Other.txt");
    EXPECT_EQ(log.Spelled("Missing/Name"), "Missing/Name");
}

// The same log and seed choose the same states, each different from the
// others.
TEST(PowerCut, StatesFollowTheSeed) {
    PowerCutLog log({{"a", File("12345678")}});
    ASSERT_TRUE(log.Write("a", 0, B("abcdefgh")));
    ASSERT_TRUE(log.CreateFile("b"));
    ASSERT_TRUE(log.Write("b", 0, B("bbbb")));
    ASSERT_TRUE(log.CreateFile("c"));
    const std::vector<CutState> one = log.ChooseStates(3, 6), two = log.ChooseStates(3, 6);
    ASSERT_EQ(one.size(), 6u);
    std::vector<DiskState> seen;
    for (std::size_t i = 0; i < one.size(); ++i) {
        EXPECT_EQ(log.Describe(one[i]), log.Describe(two[i]));
        const DiskState after = log.AfterCut(one[i]);
        EXPECT_EQ(std::count(seen.begin(), seen.end(), after), 0) << log.Describe(one[i]);
        seen.push_back(after);
    }
}

}  // namespace
}  // namespace vt4::test
