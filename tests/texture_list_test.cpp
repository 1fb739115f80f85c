// The installed texture list and the removal through it.
#include <gtest/gtest.h>

#include "core/game_folder.h"
#include "core/paths.h"
#include "core/text.h"
#include "media/texture_list.h"
#include "media/texture_removal.h"
#include "run/run_changes.h"
#include "tests/support/fault_table.h"
#include "tests/support/test_support.h"
#include "tests/support/texture_support.h"

namespace vt4 {
namespace {

using test::LogCapture;
using test::TempDir;

// Writes every path below the temporary folder with a short text of its own. The tests then ask
// only whether the files still exist, so the content plays no part.
void Files(const TempDir& dir, const std::vector<std::string>& paths) {
    for (const std::string& path : paths) test::WriteText(dir / path, "texture " + path);
}

// Runs the removal without a change log and returns all it printed. The capture is set up before
// the call, so comparing the result with an empty string proves that nothing was reported. A null
// `keep` spares no file.
std::wstring Remove(const TempDir& dir, const std::set<std::wstring>* keep = nullptr) {
    LogCapture capture;
    RemoveInstalledTextures(dir.path(), keep);
    return capture.text();
}

TEST(TextureList, WrittenWithTheBundleIdAndCrLfLines) {
    TempDir dir;
    TextureBundle bundle;
    bundle.bundleId = "00112233445566778899aabbccddeeff";
    GameFolder folder;
    ASSERT_TRUE(folder.Open(dir.path(), nullptr));
    ASSERT_TRUE(
        test::WriteListed(folder, bundle, {L"vt4patch-hd-textures\\a.dds", L"vt4patch-hd-normals\\sub\\b.dds"}));
    EXPECT_EQ(test::ReadText(dir / "vt4patch-textures.txt"),
              "# Vanteon 4 Hirelings Modernization Patch: upscaled textures from bundle "
              "00112233445566778899aabbccddeeff; uninstall removes these files\r\n"
              "vt4patch-hd-textures\\a.dds\r\nvt4patch-hd-normals\\sub\\b.dds\r\n");
}

// The list is written to its temporary name as the paths come and moved onto
// the list when committed; a writer given up, or one whose file fails at any
// of its operations (its creation, its move) or in its flush, leaves the
// earlier list as it was and no temporary file.
TEST(TextureList, AWriterThatFailsOrIsGivenUpLeavesTheEarlierListAndNoTemporary) {
    TextureBundle bundle;
    bundle.bundleId = "00112233445566778899aabbccddeeff";
    const std::string earlier = "#\r\nvt4patch-hd-textures\\old.dds\r\n";
    // Writes the list of 4,000 paths (more than two blocks) with the nth
    // operation on the temporary name failing, or none (0), or its flush
    // (-1); commits unless `giveUp`. The operations on the temporary name.
    const auto write = [&](long failing, bool giveUp, bool& committed) {
        TempDir dir;
        test::WriteText(dir / "vt4patch-textures.txt", earlier);
        const std::wstring temp = JoinPath(dir.path(), L"vt4patch-textures.txt.vt4patch-new");
        test::fault::Reset();
        if (failing > 0) test::fault::FailNthOn(temp, failing);
        if (failing < 0) test::fault::FailFlushOf(L"vt4patch-textures.txt.vt4patch-new");
        committed = false;
        {
            GameFolder folder;
            EXPECT_TRUE(folder.Open(dir.path(), nullptr));
            TextureListWriter writer;
            bool added = writer.Begin(folder, bundle);
            for (int i = 0; i < 4000; ++i)
                added = writer.Add(L"vt4patch-hd-textures\\new_" + std::to_wstring(i) + L".dds") && added;
            if (!giveUp) committed = writer.Commit();
            EXPECT_EQ(added, failing != 1);
        }
        long operations = 0;
        for (const auto& [path, count] : test::fault::Operations())
            if (path == temp) operations = count;
        test::fault::Reset();
        EXPECT_FALSE(test::Exists(dir / "vt4patch-textures.txt.vt4patch-new"));
        const std::string list = test::ReadText(dir / "vt4patch-textures.txt");
        EXPECT_EQ(list == earlier, !committed);
        EXPECT_EQ(list.size() > 4000 * 30, committed);
        return operations;
    };
    bool committed = false;
    const long operations = write(0, false, committed);
    EXPECT_TRUE(committed);
    ASSERT_GE(operations, 2);  // made, moved
    write(0, true, committed);
    EXPECT_FALSE(committed);
    write(-1, false, committed);
    EXPECT_FALSE(committed);
    for (long failing = 1; failing <= operations; ++failing) {
        SCOPED_TRACE(failing);
        write(failing, false, committed);
        EXPECT_FALSE(committed);
    }
}

// A committed writer's list holds every line in order, across the pieces it
// is written in, and nothing of the writer is left beside it.
TEST(TextureList, ACommittedWriterLeavesTheListAlone) {
    TextureBundle bundle;
    bundle.bundleId = "00112233445566778899aabbccddeeff";
    TempDir streamed;
    std::vector<std::wstring> paths;
    std::string expected =
        "# Vanteon 4 Hirelings Modernization Patch: upscaled textures from bundle "
        "00112233445566778899aabbccddeeff; uninstall removes these files\r\n";
    for (int i = 0; i < 5000; ++i) {
        paths.push_back(L"vt4patch-hd-normals\\n" + std::to_wstring(i) + L".dds");
        expected += "vt4patch-hd-normals\\n" + std::to_string(i) + ".dds\r\n";
    }
    ASSERT_GT(expected.size(), 64u * 1024u);  // more than one piece
    GameFolder streamedFolder;
    ASSERT_TRUE(streamedFolder.Open(streamed.path(), nullptr));
    TextureListWriter writer;
    ASSERT_TRUE(writer.Begin(streamedFolder, bundle));
    for (const std::wstring& path : paths) ASSERT_TRUE(writer.Add(path));
    ASSERT_TRUE(writer.Commit());
    EXPECT_EQ(test::ReadText(streamed / "vt4patch-textures.txt"), expected);
    EXPECT_EQ(test::TakeSnapshot(streamed.path()).size(), 1u);
    std::vector<std::wstring> listed;
    ASSERT_TRUE(test::ReadListed(streamed.path(), listed));
    EXPECT_EQ(listed, paths);
}

TEST(TextureList, NoListRemovesNothing) {
    TempDir dir;
    Files(dir, {"vt4patch-hd-textures/a.dds"});
    // The removal goes by the list, not by the folder name: a file in a texture folder stays when
    // no list names it.
    EXPECT_EQ(Remove(dir), L"");
    EXPECT_TRUE(test::Exists(dir / "vt4patch-hd-textures/a.dds"));
}

TEST(TextureList, RemovesListedFilesAndEmptiedFoldersOnly) {
    TempDir dir;
    Files(dir, {"vt4patch-hd-textures/m/a.dds", "vt4patch-hd-textures/m/deep/b.dds", "vt4patch-hd-normals/n/c.dds",
                "vt4patch-hd-textures/user.dds", "Assets/keep.dds", "outside.dds"});
    test::WriteText(dir / "vt4patch-textures.txt",
                    "# header\r\n\r\n  vt4patch-hd-textures\\m\\a.dds  \r\n"
                    "vt4patch-hd-textures/m/deep/b.dds\n"
                    "vt4patch-hd-textures\\m\\deep\\b.dds\r\n"  // the same file again: not counted twice
                    "vt4patch-hd-normals\\n\\c.dds\r\n"
                    "vt4patch-hd-normals\\n\\gone.dds\r\n"  // deleted by hand: not counted
                    "vt4patch-hd-textures\\..\\outside.dds\r\nAssets\\keep.dds\r\n/vt4patch-hd-textures/user.dds\r\n"
                    "C:\\outside.dds\r\n# vt4patch-hd-textures\\user.dds");
    // The three are a.dds, b.dds and c.dds. b.dds is listed with both kinds of slash, and c.dds
    // comes after a line ended by LF alone and a repeat, so neither may stop the reading.
    EXPECT_EQ(Remove(dir), L"Removed 3 upscaled texture file(s)\n");
    // Removing c.dds empties n, and removing n empties the folder above it, so the clearing has to
    // climb.
    EXPECT_FALSE(test::Exists(dir / "vt4patch-hd-normals"));
    EXPECT_FALSE(test::Exists(dir / "vt4patch-hd-textures/m"));
    // This file keeps its folder alive. It is named only behind a leading slash and in a comment
    // line, and neither counts as an entry.
    EXPECT_TRUE(test::Exists(dir / "vt4patch-hd-textures/user.dds"));
    EXPECT_TRUE(test::Exists(dir / "Assets/keep.dds"));
    EXPECT_TRUE(test::Exists(dir / "outside.dds"));
    EXPECT_FALSE(test::Exists(dir / "vt4patch-textures.txt"));
}

// A list line that names a file under a name the run keeps for its own (a
// texture of the user's the install set aside, a temporary) never takes it
// for one of the patch's files.
TEST(TextureList, ALineWithANameThePatchKeepsLeavesThatFile) {
    TempDir dir;
    Files(dir, {"vt4patch-hd-textures/a.dds", "vt4patch-hd-textures/a.dds.vt4patch-replaced",
                "vt4patch-hd-textures/b.dds.VT4PATCH-NEW", "vt4patch-hd-normals/c.vt4patch-backup/c.dds"});
    test::WriteText(dir / "vt4patch-textures.txt",
                    "vt4patch-hd-textures\\a.dds\r\nvt4patch-hd-textures\\a.dds.vt4patch-replaced\r\n"
                    "vt4patch-hd-textures\\b.dds.VT4PATCH-NEW\r\nvt4patch-hd-normals\\c.vt4patch-backup\\c.dds\r\n");
    EXPECT_EQ(Remove(dir), L"Removed 1 upscaled texture file(s)\n");
    EXPECT_FALSE(test::Exists(dir / "vt4patch-hd-textures/a.dds"));
    EXPECT_TRUE(test::Exists(dir / "vt4patch-hd-textures/a.dds.vt4patch-replaced"));
    EXPECT_TRUE(test::Exists(dir / "vt4patch-hd-textures/b.dds.VT4PATCH-NEW"));
    EXPECT_TRUE(test::Exists(dir / "vt4patch-hd-normals/c.vt4patch-backup/c.dds"));
}

// Many folders, nested, each emptied folder goes and the one that holds a
// file of the user's stays with its parents.
TEST(TextureList, RemovesEveryEmptiedFolderOfManyFolders) {
    TempDir dir;
    std::string list = "#\r\n";
    std::vector<std::string> files;
    for (int set = 0; set < 30; ++set)
        for (int tile = 0; tile < 12; ++tile) {
            const std::string path =
                "vt4patch-hd-normals/set" + std::to_string(set) + "/tile" + std::to_string(tile) + "/n.dds";
            files.push_back(path);
            list += path + "\r\n";
        }
    Files(dir, files);
    test::WriteText(dir / "vt4patch-hd-normals/set7/tile3/mine.dds", "the user's own");
    test::WriteText(dir / "vt4patch-textures.txt", list);
    EXPECT_EQ(Remove(dir), L"Removed 360 upscaled texture file(s)\n");
    EXPECT_EQ(test::ReadText(dir / "vt4patch-hd-normals/set7/tile3/mine.dds"), "the user's own");
    for (int set = 0; set < 30; ++set)
        for (int tile = 0; tile < 12; ++tile) {
            const std::string folder = "vt4patch-hd-normals/set" + std::to_string(set) + "/tile" + std::to_string(tile);
            EXPECT_EQ(test::Exists(dir / folder), set == 7 && tile == 3) << folder;
        }
    EXPECT_EQ(test::Exists(dir / "vt4patch-hd-normals/set6"), false);
}

// Folders go as the list moves past them, and one the list comes back to
// later, not empty when it was first left, goes once it is left emptied; a
// folder spelled in other letter case is the same folder. The folder that
// holds a file of the user's stays, with its parents.
TEST(TextureList, AFolderTheListComesBackToGoesOnceEmptied) {
    TempDir dir;
    Files(dir, {"vt4patch-hd-textures/a/x/1.dds", "vt4patch-hd-textures/a/x/3.dds", "vt4patch-hd-textures/a/y/2.dds",
                "vt4patch-hd-normals/b/4.dds", "vt4patch-hd-normals/b/deep/5.dds", "vt4patch-hd-normals/c/6.dds",
                "vt4patch-hd-normals/c/mine.dds"});
    test::WriteText(dir / "vt4patch-textures.txt",
                    "#\r\nvt4patch-hd-textures\\a\\x\\1.dds\r\nvt4patch-hd-normals\\b\\deep\\5.dds\r\n"
                    "vt4patch-hd-textures\\a\\y\\2.dds\r\nvt4patch-hd-normals\\c\\6.dds\r\n"
                    "vt4patch-hd-textures\\A\\X\\3.dds\r\nvt4patch-hd-normals\\B\\4.dds\r\n");
    EXPECT_EQ(Remove(dir), L"Removed 6 upscaled texture file(s)\n");
    EXPECT_FALSE(test::Exists(dir / "vt4patch-hd-textures"));
    EXPECT_FALSE(test::Exists(dir / "vt4patch-hd-normals/b"));
    EXPECT_EQ(test::ReadText(dir / "vt4patch-hd-normals/c/mine.dds"), "texture vt4patch-hd-normals/c/mine.dds");
    EXPECT_FALSE(test::Exists(dir / "vt4patch-hd-normals/c/6.dds"));
    EXPECT_FALSE(test::Exists(dir / "vt4patch-textures.txt"));
}

// A folder that cannot go when the list moves past it (on Windows, one whose
// file is still held open for a moment) is tried again at the end, after
// the folders below it.
TEST(TextureList, AFolderThatFailsToGoWhenLeftGoesAtTheEnd) {
    TempDir dir;
    Files(dir, {"vt4patch-hd-textures/a/x/1.dds", "vt4patch-hd-textures/a/y/2.dds", "vt4patch-hd-normals/b/3.dds"});
    test::WriteText(dir / "vt4patch-textures.txt",
                    "#\r\nvt4patch-hd-textures\\a\\x\\1.dds\r\nvt4patch-hd-textures\\a\\y\\2.dds\r\n"
                    "vt4patch-hd-normals\\b\\3.dds\r\n");
    for (const wchar_t* failing : {L"vt4patch-hd-textures\\a\\x", L"vt4patch-hd-textures\\a", L"vt4patch-hd-normals"}) {
        SCOPED_TRACE(WideToUtf8(failing));
        TempDir copy;
        Files(copy,
              {"vt4patch-hd-textures/a/x/1.dds", "vt4patch-hd-textures/a/y/2.dds", "vt4patch-hd-normals/b/3.dds"});
        test::WriteText(copy / "vt4patch-textures.txt", test::ReadText(dir / "vt4patch-textures.txt"));
        test::fault::Reset();
        test::fault::FailNthOn(JoinPath(copy.path(), failing), 1);
        EXPECT_EQ(Remove(copy), L"Removed 3 upscaled texture file(s)\n");
        long tries = 0;
        for (const auto& [path, count] : test::fault::Operations())
            if (path == JoinPath(copy.path(), failing)) tries = count;
        test::fault::Reset();
        EXPECT_EQ(tries, 2);
        EXPECT_FALSE(test::Exists(copy / "vt4patch-hd-textures"));
        EXPECT_FALSE(test::Exists(copy / "vt4patch-hd-normals"));
    }
}

// A path listed more than once, in either separator, is handled once: the
// user's own file that comes back from its backup is not removed by the
// repeat. ForEachListedTexture gives it once too, where it is first listed.
TEST(TextureList, APathListedAgainIsHandledOnce) {
    TempDir dir;
    Files(dir, {"vt4patch-hd-textures/m/a.dds", "vt4patch-hd-normals/b.dds"});
    test::WriteText(dir / "vt4patch-hd-textures/m/a.dds.vt4patch-backup", "the user's own");
    test::WriteText(dir / "vt4patch-textures.txt",
                    "#\r\nvt4patch-hd-textures\\m\\a.dds\r\nvt4patch-hd-normals\\b.dds\r\n"
                    "vt4patch-hd-textures/m/a.dds\r\nvt4patch-hd-textures\\m\\a.dds\r\n");
    std::vector<std::wstring> listed;
    ASSERT_TRUE(test::ReadListed(dir.path(), listed));
    EXPECT_EQ(listed, (std::vector<std::wstring>{L"vt4patch-hd-textures\\m\\a.dds", L"vt4patch-hd-normals\\b.dds"}));
    EXPECT_EQ(Remove(dir), L"Removed 2 upscaled texture file(s)\nRestored 1 texture file(s) of your own\n");
    EXPECT_EQ(test::ReadText(dir / "vt4patch-hd-textures/m/a.dds"), "the user's own");
    EXPECT_FALSE(test::Exists(dir / "vt4patch-hd-textures/m/a.dds.vt4patch-backup"));
    EXPECT_FALSE(test::Exists(dir / "vt4patch-hd-normals"));
}

// The paths a list gives, each once where it is first listed: a repeat in
// either separator, with blanks around it or with LF alone, is the same path;
// so is one in other ASCII letter case, which names the same file on Windows
// and in the POSIX layer.
TEST(TextureList, ReadsEachPathOnceWhereItIsFirstListed) {
    struct Case {
        const char* list;
        std::vector<std::wstring> paths;
    };
    const Case cases[] = {
        {"#\r\nvt4patch-hd-textures\\a.dds\r\nvt4patch-hd-textures\\a.dds\r\n", {L"vt4patch-hd-textures\\a.dds"}},
        {"vt4patch-hd-textures/m/a.dds\nvt4patch-hd-normals\\b.dds\n  vt4patch-hd-textures\\m\\a.dds  \n",
         {L"vt4patch-hd-textures\\m\\a.dds", L"vt4patch-hd-normals\\b.dds"}},
        {"vt4patch-hd-textures\\UI\\Button.DDS\r\nvt4patch-hd-textures\\ui\\button.dds\r\n"
         "vt4patch-hd-textures/ui/BUTTON.dds",
         {L"vt4patch-hd-textures\\UI\\Button.DDS"}},
        {"vt4patch-hd-normals\\b.dds\r\nvt4patch-hd-textures\\a.dds\r\nvt4patch-hd-normals/b.dds\r\n"
         "vt4patch-hd-textures\\c.dds\r\nvt4patch-hd-textures\\A.dds\r\nvt4patch-hd-textures\\c.dds",
         {L"vt4patch-hd-normals\\b.dds", L"vt4patch-hd-textures\\a.dds", L"vt4patch-hd-textures\\c.dds"}},
        {"# only a comment\r\n\r\n", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        TempDir dir;
        test::WriteText(dir / "vt4patch-textures.txt", c.list);
        std::vector<std::wstring> listed;
        ASSERT_TRUE(test::ReadListed(dir.path(), listed));
        EXPECT_EQ(listed, c.paths);
    }
    TempDir none;
    std::vector<std::wstring> listed;
    EXPECT_FALSE(test::ReadListed(none.path(), listed));
}

// Two paths with one short key (these shared one in an earlier form of it)
// are both given, each once, and a repeat of either is still told from the
// other.
TEST(TextureList, TwoPathsOfOneShortHashAreBothGivenOnce) {
    TempDir dir;
    test::WriteText(dir / "vt4patch-textures.txt",
                    "#\r\nvt4patch-hd-textures\\set5\\tile31386.dds\r\nvt4patch-hd-textures\\set4\\tile85936.dds\r\n"
                    "vt4patch-hd-textures/SET4/tile85936.dds\r\nvt4patch-hd-textures\\set5\\tile31386.dds\r\n");
    std::vector<std::wstring> listed;
    ASSERT_TRUE(test::ReadListed(dir.path(), listed));
    EXPECT_EQ(listed, (std::vector<std::wstring>{L"vt4patch-hd-textures\\set5\\tile31386.dds",
                                                 L"vt4patch-hd-textures\\set4\\tile85936.dds"}));
}

// A list of many blocks: lines that span two blocks of the reading are read
// whole, and a path listed again blocks later is still given once.
TEST(TextureList, ReadsAListOfManyBlocksLineByLine) {
    TempDir dir;
    std::string text = "# a long list\r\n";
    std::vector<std::wstring> expected;
    for (int i = 0; i < 6000; ++i) {
        const std::string path =
            "vt4patch-hd-textures/set" + std::to_string(i % 37) + "/tile_" + std::to_string(i) + ".dds";
        text += (i % 2 ? path : "  " + path + " ") + (i % 3 ? "\r\n" : "\n");
        std::wstring relative = Utf8ToWide(path);
        for (wchar_t& c : relative)
            if (c == L'/') c = L'\\';
        expected.push_back(relative);
    }
    // Each of the first hundred paths again at the end, in other spellings.
    for (int i = 0; i < 100; ++i)
        text += "vt4patch-hd-textures\\SET" + std::to_string(i % 37) + "\\tile_" + std::to_string(i) + ".dds\r\n";
    ASSERT_GT(text.size(), 3u * 65536u);
    test::WriteText(dir / "vt4patch-textures.txt", text);
    std::vector<std::wstring> listed;
    ASSERT_TRUE(test::ReadListed(dir.path(), listed));
    EXPECT_EQ(listed, expected);
}

// A list of more paths than one reading holds keys of is read in several,
// each for one range of keys: a path listed again, in whichever range its
// key falls and however far apart the two lines, is given once, where it is
// first listed, and a path listed over and over counts as one. Among this
// many paths some share a short key by chance in every run.
TEST(TextureList, ReadsAListLongerThanOneReadingHoldsEachPathOnce) {
    struct Case {
        int distinct;
        int copies;  // of the first path, right after it
    };
    for (const Case c : {Case{300000, 0}, Case{20, 300000}}) {
        SCOPED_TRACE(c.distinct);
        TempDir dir;
        std::string text = "#\r\n";
        std::vector<std::wstring> expected;
        for (int i = 0; i < c.distinct; ++i) {
            const std::string path = "vt4patch-hd-textures/s" + std::to_string(i % 50) + "/t" + std::to_string(i);
            text += path + ".dds\r\n";
            if (i == 0)
                for (int k = 0; k < c.copies; ++k)
                    text += (k % 2 ? "vt4patch-hd-textures/S0/T0.DDS\r\n" : path + ".dds\n");
            if (i % 997 == 0 && i > 0)
                text += "vt4patch-hd-textures\\S" + std::to_string((i / 2) % 50) + "\\t" + std::to_string(i / 2) +
                        ".dds\r\n";
            expected.push_back(L"vt4patch-hd-textures\\s" + std::to_wstring(i % 50) + L"\\t" + std::to_wstring(i) +
                               L".dds");
        }
        for (int i = 0; i < c.distinct; i += 1009)
            text += "vt4patch-hd-textures/S" + std::to_string(i % 50) + "/T" + std::to_string(i) + ".dds\r\n";
        test::WriteText(dir / "vt4patch-textures.txt", text);
        std::vector<std::wstring> listed;
        ASSERT_TRUE(test::ReadListed(dir.path(), listed));
        ASSERT_EQ(listed.size(), expected.size());
        EXPECT_TRUE(listed == expected);
    }
}

// The user's own file comes back from its backup when the listed file goes;
// a later line naming that file in other letter case must not then take the
// user's file away.
TEST(TextureList, ALineInOtherLetterCaseLeavesTheRestoredUsersFile) {
    TempDir dir;
    Files(dir, {"vt4patch-hd-textures/m/a.dds"});
    test::WriteText(dir / "vt4patch-hd-textures/m/a.dds.vt4patch-backup", "the user's own");
    test::WriteText(dir / "vt4patch-textures.txt",
                    "#\r\nvt4patch-hd-textures\\m\\a.dds\r\nvt4patch-hd-textures\\M\\A.DDS\r\n");
    EXPECT_EQ(Remove(dir), L"Removed 1 upscaled texture file(s)\nRestored 1 texture file(s) of your own\n");
    EXPECT_EQ(test::ReadText(dir / "vt4patch-hd-textures/m/a.dds"), "the user's own");
    EXPECT_FALSE(test::Exists(dir / "vt4patch-textures.txt"));
}

TEST(TextureList, KeepSetSparesFilesTheirFoldersAndTheList) {
    TempDir dir;
    Files(dir, {"vt4patch-hd-textures/m/a.dds", "vt4patch-hd-normals/n/c.dds"});
    test::WriteText(dir / "vt4patch-textures.txt",
                    "#\r\nvt4patch-hd-textures\\m\\a.dds\r\nvt4patch-hd-normals\\n\\c.dds\r\n");
    const std::set<std::wstring> all = {L"vt4patch-hd-textures\\m\\a.dds", L"vt4patch-hd-normals\\n\\c.dds"};
    EXPECT_EQ(Remove(dir, &all), L"");
    EXPECT_TRUE(test::Exists(dir / "vt4patch-hd-textures/m/a.dds"));
    EXPECT_TRUE(test::Exists(dir / "vt4patch-textures.txt"));

    const std::set<std::wstring> some = {L"vt4patch-hd-textures\\m\\a.dds"};
    EXPECT_EQ(Remove(dir, &some), L"Removed 1 upscaled texture file(s)\n");
    EXPECT_FALSE(test::Exists(dir / "vt4patch-hd-normals"));
    EXPECT_TRUE(test::Exists(dir / "vt4patch-hd-textures/m/a.dds"));
    EXPECT_TRUE(test::Exists(dir / "vt4patch-textures.txt"));
}

// An update whose bundle spells a path in other letter cases has just written
// that very file (Windows matches names without regard to case): the earlier
// list's entry for it must not take the new file away.
TEST(TextureList, KeepSetMatchesPathsInAnyLetterCase) {
    TempDir dir;
    Files(dir, {"vt4patch-hd-textures/ui/button.dds", "vt4patch-hd-textures/old.dds"});
    test::WriteText(dir / "vt4patch-textures.txt",
                    "#\r\nvt4patch-hd-textures\\UI\\Button.DDS\r\nvt4patch-hd-textures\\old.dds\r\n");
    const std::set<std::wstring> keep = {L"vt4patch-hd-textures\\ui\\button.dds"};
    RunChanges changes;
    ASSERT_TRUE(changes.Begin(dir.path()));
    {
        LogCapture capture;
        RemoveInstalledTextures(dir.path(), &keep, &changes);
        ASSERT_TRUE(changes.Commit());
        changes.Finish();
        EXPECT_EQ(capture.text(), L"Removed 1 upscaled texture file(s)\n");
    }
    EXPECT_TRUE(test::Exists(dir / "vt4patch-hd-textures/ui/button.dds"));
    EXPECT_FALSE(test::Exists(dir / "vt4patch-hd-textures/old.dds"));
}

TEST(TextureList, ACommentOnlyListIsDeletedWithoutARemovedLine) {
    TempDir dir;
    test::WriteText(dir / "vt4patch-textures.txt", "# nothing\r\n\r\n   \n");
    // No entry is left once comments and blank lines are skipped, and the count of zero is not
    // printed.
    EXPECT_EQ(Remove(dir), L"");
    EXPECT_FALSE(test::Exists(dir / "vt4patch-textures.txt"));
}

}  // namespace
}  // namespace vt4
