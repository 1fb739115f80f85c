// The installed texture list and the removal through it.
#include <gtest/gtest.h>

#include "media/texture_list.h"
#include "run/run_changes.h"
#include "tests/support/test_support.h"

namespace vt4 {
namespace {

using test::LogCapture;
using test::TempDir;

void Files(const TempDir& dir, const std::vector<std::string>& paths) {
    for (const std::string& path : paths) test::WriteText(dir / path, "texture " + path);
}

std::wstring Remove(const TempDir& dir, const std::set<std::wstring>* keep = nullptr) {
    LogCapture capture;
    RemoveInstalledTextures(dir.path(), keep);
    return capture.text();
}

TEST(TextureList, WrittenWithTheBundleIdAndCrLfLines) {
    TempDir dir;
    TextureBundle bundle;
    bundle.bundleId = "00112233445566778899aabbccddeeff";
    ASSERT_TRUE(WriteTextureList(dir.path(), bundle,
                                 {L"vt4patch-hd-textures\\a.dds", L"vt4patch-hd-normals\\sub\\b.dds"}));
    EXPECT_EQ(test::ReadText(dir / "vt4patch-textures.txt"),
              "# Vanteon 4 Hirelings Modernization Patch: upscaled textures from bundle "
              "00112233445566778899aabbccddeeff; uninstall removes these files\r\n"
              "vt4patch-hd-textures\\a.dds\r\nvt4patch-hd-normals\\sub\\b.dds\r\n");
}

TEST(TextureList, NoListRemovesNothing) {
    TempDir dir;
    Files(dir, {"vt4patch-hd-textures/a.dds"});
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
    EXPECT_EQ(Remove(dir), L"Removed 3 upscaled texture file(s)\n");
    EXPECT_FALSE(test::Exists(dir / "vt4patch-hd-normals"));
    EXPECT_FALSE(test::Exists(dir / "vt4patch-hd-textures/m"));
    EXPECT_TRUE(test::Exists(dir / "vt4patch-hd-textures/user.dds"));
    EXPECT_TRUE(test::Exists(dir / "Assets/keep.dds"));
    EXPECT_TRUE(test::Exists(dir / "outside.dds"));
    EXPECT_FALSE(test::Exists(dir / "vt4patch-textures.txt"));
}

// A path listed more than once, in either separator, is handled once: the
// user's own file that comes back from its backup is not removed by the
// repeat. ReadTextureList gives it once too, where it is first listed.
TEST(TextureList, APathListedAgainIsHandledOnce) {
    TempDir dir;
    Files(dir, {"vt4patch-hd-textures/m/a.dds", "vt4patch-hd-normals/b.dds"});
    test::WriteText(dir / "vt4patch-hd-textures/m/a.dds.vt4patch-backup", "the user's own");
    test::WriteText(dir / "vt4patch-textures.txt",
                    "#\r\nvt4patch-hd-textures\\m\\a.dds\r\nvt4patch-hd-normals\\b.dds\r\n"
                    "vt4patch-hd-textures/m/a.dds\r\nvt4patch-hd-textures\\m\\a.dds\r\n");
    std::vector<std::wstring> listed;
    ASSERT_TRUE(ReadTextureList(dir.path(), listed));
    EXPECT_EQ(listed, (std::vector<std::wstring>{L"vt4patch-hd-textures\\m\\a.dds", L"vt4patch-hd-normals\\b.dds"}));
    EXPECT_EQ(Remove(dir), L"Removed 2 upscaled texture file(s)\nRestored 1 texture file(s) of your own\n");
    EXPECT_EQ(test::ReadText(dir / "vt4patch-hd-textures/m/a.dds"), "the user's own");
    EXPECT_FALSE(test::Exists(dir / "vt4patch-hd-textures/m/a.dds.vt4patch-backup"));
    EXPECT_FALSE(test::Exists(dir / "vt4patch-hd-normals"));
}

TEST(TextureList, KeepSetSparesFilesTheirFoldersAndTheList) {
    TempDir dir;
    Files(dir, {"vt4patch-hd-textures/m/a.dds", "vt4patch-hd-normals/n/c.dds"});
    test::WriteText(dir / "vt4patch-textures.txt", "#\r\nvt4patch-hd-textures\\m\\a.dds\r\nvt4patch-hd-normals\\n\\c.dds\r\n");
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
    test::WriteText(dir / "vt4patch-textures.txt", "#\r\nvt4patch-hd-textures\\UI\\Button.DDS\r\nvt4patch-hd-textures\\old.dds\r\n");
    const std::set<std::wstring> keep = {L"vt4patch-hd-textures\\ui\\button.dds"};
    RunChanges changes;
    ASSERT_TRUE(changes.Begin(dir.path()));
    {
        LogCapture capture;
        RemoveInstalledTextures(dir.path(), &keep, &changes);
        ASSERT_TRUE(changes.Done());
        changes.Complete();
        EXPECT_EQ(capture.text(), L"Removed 1 upscaled texture file(s)\n");
    }
    EXPECT_TRUE(test::Exists(dir / "vt4patch-hd-textures/ui/button.dds"));
    EXPECT_FALSE(test::Exists(dir / "vt4patch-hd-textures/old.dds"));
}

TEST(TextureList, ACommentOnlyListIsDeletedWithoutARemovedLine) {
    TempDir dir;
    test::WriteText(dir / "vt4patch-textures.txt", "# nothing\r\n\r\n   \n");
    EXPECT_EQ(Remove(dir), L"");
    EXPECT_FALSE(test::Exists(dir / "vt4patch-textures.txt"));
}

}  // namespace
}  // namespace vt4
