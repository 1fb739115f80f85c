// The texture step of install runs and the texture removal of uninstall, on
// sample game folders with bundles made by the bundle writer.
#include <algorithm>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "core/install_record.h"
#include "core/paths.h"
#include "core/text.h"
#include "install/install_run.h"
#include "platform/display_path.h"
#include "tests/support/fault_table.h"
#include "tests/support/bundle_support.h"
#include "tests/support/test_support.h"
#include "uninstall/uninstall_run.h"

namespace vt4 {
namespace {

using test::LogCapture;
using test::Snapshot;
using test::TempDir;

Components Textures(bool on) {
    Components components;
    components.hdTextures = on;
    return components;
}

struct RunOutput {
    RunResult result;
    std::wstring log;
};

RunOutput Install(const TempDir& game, const TempDir& bundles, bool texturesOn) {
    LogCapture capture;
    const RunResult result = RunInstall(game.path(), Textures(texturesOn), test::Unasked(bundles.path()));
    return {result, capture.text()};
}

bool Has(const std::wstring& log, const std::wstring& line) { return log.find(line) != std::wstring::npos; }

InstallRecord Record(const TempDir& game) {
    InstallRecord record;
    ReadInstallRecord(game / "vt4patch-install.ini", record);
    return record;
}

// A second bundle: one file dropped, one changed, one added.
std::vector<test::TextureFile> NewerTextures() {
    std::vector<test::TextureFile> files = test::SampleTextures(1);
    files.erase(files.begin() + 1);  // atlas_legs.dds
    files[0].content = test::TextureBytes(77, 60000);
    files.push_back({"vt4patch-hd-normals/terrain/sand_n.dds", test::TextureBytes(78, 9000)});
    return files;
}

void ExpectFiles(const TempDir& game, const std::vector<test::TextureFile>& files) {
    for (const test::TextureFile& file : files) EXPECT_EQ(test::ReadBytes(game / file.path), file.content) << file.path;
}

// Textures switched off on an update are set aside with their list until the
// run has succeeded: a later failure (the record cannot be written) puts them
// all back, so the record that stays still finds them.
TEST(TextureInstall, AFailedUpdateThatTurnedTheTexturesOffPutsThemBack) {
    TempDir game, bundles;
    test::MakeSampleGame(game.path());
    test::MakeBundle(bundles.path(), test::SampleTextures(1), {});
    ASSERT_EQ(Install(game, bundles, true).result, RunResult::Success);
    const Snapshot before = test::TakeSnapshot(game.path());
    test::fault::FailPath(L"\\vt4patch-install.ini");
    const RunOutput failed = Install(game, bundles, false);
    test::fault::Reset();
    EXPECT_EQ(failed.result, RunResult::Failed);
    EXPECT_TRUE(Has(failed.log, L"Rolling back...\nRollback complete. Backups were not deleted.\n"))
        << test::Narrow(failed.log);
    EXPECT_EQ(test::DiffSnapshots(before, test::TakeSnapshot(game.path())), "");

    // Succeeding, the update removes them for good; one it cannot remove
    // stays listed, and the record still names its bundle.
    ASSERT_EQ(test::SampleTextures(1).at(2).path, "vt4patch-hd-textures/terrain/sand.dds");
    test::fault::FailPath(L"\\terrain\\sand.dds");
    const RunOutput partly = Install(game, bundles, false);
    test::fault::Reset();
    ASSERT_EQ(partly.result, RunResult::Success) << test::Narrow(partly.log);
    EXPECT_TRUE(Has(partly.log, L"warning: could not remove ")) << test::Narrow(partly.log);
    EXPECT_TRUE(test::Exists(game / "vt4patch-textures.txt"));
    EXPECT_TRUE(test::Exists(game / test::SampleTextures(1).at(2).path));
    EXPECT_EQ(Record(game).count("hd_textures_bundle"), 1u);
    const RunOutput rest = Install(game, bundles, false);
    ASSERT_EQ(rest.result, RunResult::Success) << test::Narrow(rest.log);
    EXPECT_FALSE(test::Exists(game / "vt4patch-textures.txt"));
    EXPECT_FALSE(test::Exists(game / "vt4patch-hd-textures"));
    EXPECT_FALSE(test::Exists(game / "vt4patch-hd-normals"));
}

TEST(TextureInstall, InstallKeepReplaceRemoveAndUninstallLeaveAFreshFolder) {
    TempDir game, fresh, bundles;
    test::MakeSampleGame(game.path());
    test::MakeSampleGame(fresh.path());
    const std::vector<test::TextureFile> first = test::SampleTextures(1);
    ASSERT_EQ(
        test::MakeBundle(bundles.path(), first, {"3.0.0", 0x21, test::CanCompress() ? 60000u : 80000u, true}).size(),
        2u);

    RunOutput run = Install(game, bundles, true);
    ASSERT_EQ(run.result, RunResult::Success) << test::Narrow(run.log);
    EXPECT_TRUE(Has(run.log, L"Upscaled textures: on, from 2 bundle file(s) (Ctrl+F10 in game)\n"));
    EXPECT_TRUE(
        Has(run.log, platform::DisplayPath(L"  - install 6 upscaled texture files in vt4patch-hd-textures\\ and "
                                           L"vt4patch-hd-normals\\ (0 MB)\n")));
    EXPECT_TRUE(Has(run.log, L"Upscaled textures: 6 files installed (0 MB)\n")) << test::Narrow(run.log);
    ExpectFiles(game, first);
    EXPECT_TRUE(test::Exists(game / "vt4patch-textures.txt"));
    EXPECT_EQ(Record(game)["hd_textures"], "1");
    EXPECT_EQ(Record(game)["hd_textures_bundle"], test::BundleIdText(0x21));
    EXPECT_NE(test::ReadText(game / "vt4hook.ini").find("hd_textures=1"), std::string::npos);

    run = Install(game, bundles, true);
    ASSERT_EQ(run.result, RunResult::Success) << test::Narrow(run.log);
    EXPECT_TRUE(Has(run.log, L"Upscaled textures: on, already installed (Ctrl+F10 in game)\n"));
    EXPECT_FALSE(Has(run.log, L"upscaled texture files in"));
    EXPECT_EQ(Record(game)["hd_textures_bundle"], test::BundleIdText(0x21));

    TempDir newer;
    const std::vector<test::TextureFile> second = NewerTextures();
    test::MakeBundle(newer.path(), second, {"3.0.0", 0x22, 0, true});
    run = Install(game, newer, true);
    ASSERT_EQ(run.result, RunResult::Success) << test::Narrow(run.log);
    EXPECT_TRUE(Has(run.log, L"Upscaled textures: on, from 1 bundle file(s) (Ctrl+F10 in game)\n"));
    EXPECT_TRUE(Has(run.log, L"Removed 1 upscaled texture file(s)\n")) << test::Narrow(run.log);
    ExpectFiles(game, second);
    EXPECT_FALSE(test::Exists(game / "vt4patch-hd-textures/mechs/atlas_legs.dds"));
    EXPECT_EQ(Record(game)["hd_textures_bundle"], test::BundleIdText(0x22));
    EXPECT_NE(test::ReadText(game / "vt4patch-textures.txt").find(test::BundleIdText(0x22)), std::string::npos);

    run = Install(game, newer, false);
    ASSERT_EQ(run.result, RunResult::Success) << test::Narrow(run.log);
    EXPECT_TRUE(Has(run.log, L"Upscaled textures: off\n"));
    EXPECT_TRUE(Has(run.log, L"  - remove the upscaled textures\n"));
    EXPECT_TRUE(Has(run.log, L"Removed 6 upscaled texture file(s)\n")) << test::Narrow(run.log);
    EXPECT_FALSE(test::Exists(game / "vt4patch-hd-textures"));
    EXPECT_FALSE(test::Exists(game / "vt4patch-hd-normals"));
    EXPECT_FALSE(test::Exists(game / "vt4patch-textures.txt"));
    EXPECT_EQ(Record(game)["hd_textures"], "0");
    EXPECT_EQ(Record(game).count("hd_textures_bundle"), 0u);

    // Textures on again, then the uninstall takes them too.
    ASSERT_EQ(Install(game, newer, true).result, RunResult::Success);
    LogCapture capture;
    ASSERT_EQ(RunUninstall(game.path(), true), RunResult::Success) << test::Narrow(capture.text());
    EXPECT_TRUE(Has(
        capture.text(),
        platform::DisplayPath(L"  - remove the upscaled textures (vt4patch-hd-textures\\, vt4patch-hd-normals\\)\n")));
    EXPECT_EQ(test::DiffSnapshots(test::TakeSnapshot(fresh.path()), test::TakeSnapshot(game.path())), "");
}

// A game in a deep library folder: the folder alone is about 300 characters,
// past the 260 of the system's classic path limit before the texture entries'
// own folders add theirs.
TEST(TextureInstall, AGameFolderPastTheClassicPathLimitInstallsAndUninstalls) {
    TempDir root, bundles;
    std::wstring game = root / "Games";
    while (game.size() < 290) game += L"/steamapps-common-Vanteon 4 Hirelings library";
    game += L"/Vanteon 4";
    ASSERT_GE(game.size(), 290u);
    test::MakeSampleGame(game);
    const Snapshot before = test::TakeSnapshot(game);
    const std::vector<test::TextureFile> files = test::SampleTextures(1);
    test::MakeBundle(bundles.path(), files, {"3.0.0", 0x21, 0, true});

    LogCapture capture;
    ASSERT_EQ(RunInstall(game, Textures(true), test::Unasked(bundles.path())), RunResult::Success)
        << test::Narrow(capture.text());
    EXPECT_TRUE(Has(capture.text(), L"Upscaled textures: 6 files installed (0 MB)\n")) << test::Narrow(capture.text());
    for (const test::TextureFile& file : files) {
        EXPECT_GT(game.size() + 1 + file.path.size(), 300u);
        EXPECT_EQ(test::ReadBytes(game + L"/" + Utf8ToWide(file.path)), file.content) << file.path;
    }
    ASSERT_EQ(RunUninstall(game, true), RunResult::Success) << test::Narrow(capture.text());
    EXPECT_EQ(test::DiffSnapshots(before, test::TakeSnapshot(game)), "");
}

TEST(TextureInstall, StatusLinesWhenNothingIsInstalled) {
    TempDir game, empty;
    test::MakeSampleGame(game.path());
    RunOutput run = Install(game, empty, true);
    ASSERT_EQ(run.result, RunResult::Success);
    EXPECT_TRUE(Has(run.log,
                    L"Upscaled textures: not installed - the VT4Hire-ModernizationPatch-Textures-*.vt4tex "
                    L"files were not found next to the installer\n"));
    EXPECT_EQ(Record(game)["hd_textures"], "0");

    TempDir partial;
    test::MakeBundle(partial.path(), test::SampleTextures(1), {"3.0.0", 0x21, 60000, false});
    std::filesystem::remove(std::filesystem::path(partial / "VT4Hire-ModernizationPatch-Textures-3.0.0-2of3.vt4tex"));
    run = Install(game, partial, true);
    ASSERT_EQ(run.result, RunResult::Success);
    EXPECT_TRUE(Has(run.log,
                    L"Upscaled textures: not installed - texture bundle part(s) 2of3 not found (all 3 "
                    L".vt4tex files are needed)\n"))
        << test::Narrow(run.log);
}

// A replacement that fails at its last required step leaves the older bundle
// installed and listed, and the user's own file where the new bundle had one.
TEST(TextureInstall, AFailedReplacementKeepsTheOlderBundleAndTheUsersFiles) {
    TempDir game, bundles, newer;
    test::MakeSampleGame(game.path());
    test::MakeBundle(bundles.path(), test::SampleTextures(1), {"3.0.0", 0x21, 0, true});
    ASSERT_EQ(Install(game, bundles, true).result, RunResult::Success);
    test::WriteText(game / "vt4patch-hd-normals/terrain/sand_n.dds", "the user's own");
    test::MakeBundle(newer.path(), NewerTextures(), {"3.0.0", 0x22, 0, true});
    const Snapshot before = test::TakeSnapshot(game.path());

    for (const char* failing :
         {"vt4patch-install.ini", "vt4patch-textures.txt", "vt4patch-hd-normals\\terrain\\sand_n.dds"}) {
        SCOPED_TRACE(failing);
        test::fault::Reset();
        // The first write of that name fails; the rollback's own writes do not.
        test::fault::FailNthOn(JoinPath(game.path(), std::wstring(failing, failing + std::strlen(failing))), 1);
        const RunOutput run = Install(game, newer, true);
        test::fault::Reset();
        EXPECT_EQ(run.result, RunResult::Failed) << test::Narrow(run.log);
        EXPECT_EQ(test::DiffSnapshots(before, test::TakeSnapshot(game.path())), "")
            << test::Narrow(run.log) << test::ReadText(game / "vt4patch-textures.txt");
    }
}

// A file of the user's under a bundle entry's name is kept as a backup while
// the textures are installed, said so in one line, and put back by the
// uninstall; an entry copied from another is treated the same.
TEST(TextureInstall, TheUsersOwnFileUnderAnEntrysNameComesBackOnUninstall) {
    TempDir game, bundles;
    test::MakeSampleGame(game.path());
    const std::vector<test::TextureFile> files = test::SampleTextures(1);
    test::MakeBundle(bundles.path(), files, {"3.0.0", 0x21, 0, true});
    // A file written from the bundle and one copied from another entry.
    const std::vector<std::string> own = {"vt4patch-hd-textures/mechs/atlas_body.dds",
                                          "vt4patch-hd-textures/terrain/sand_copy.dds"};
    for (const std::string& path : own) test::WriteText(game / path, "the user's own " + path);
    const Snapshot before = test::TakeSnapshot(game.path());

    const RunOutput run = Install(game, bundles, true);
    ASSERT_EQ(run.result, RunResult::Success) << test::Narrow(run.log);
    ExpectFiles(game, files);
    for (const std::string& path : own) {
        std::wstring inFolder = Utf8ToWide(path);
        std::replace(inFolder.begin(), inFolder.end(), L'/', L'\\');
        const std::wstring shown = platform::DisplayPath(inFolder);
        EXPECT_TRUE(Has(run.log,
                        L"Keeping your own " + shown + L" as " + shown + L".vt4patch-backup; uninstall puts it back\n"))
            << test::Narrow(run.log);
        EXPECT_EQ(test::ReadText(game / (path + ".vt4patch-backup")), "the user's own " + path);
    }

    // An update that keeps the textures keeps the backups too.
    ASSERT_EQ(Install(game, bundles, true).result, RunResult::Success);
    for (const std::string& path : own)
        EXPECT_EQ(test::ReadText(game / (path + ".vt4patch-backup")), "the user's own " + path);

    LogCapture capture;
    ASSERT_EQ(RunUninstall(game.path(), true), RunResult::Success) << test::Narrow(capture.text());
    EXPECT_EQ(test::DiffSnapshots(before, test::TakeSnapshot(game.path())), "");
}

// The user's file comes back only once no list names it: an uninstall whose
// list stays (it cannot be removed, or the run is cut short) leaves it a
// backup, so that the next uninstall, going by the list, never deletes it.
TEST(TextureInstall, TheUsersOwnFileComesBackOnlyOnceTheListIsGone) {
    TempDir game, bundles;
    test::MakeSampleGame(game.path());
    test::MakeBundle(bundles.path(), test::SampleTextures(1), {"3.0.0", 0x21, 0, true});
    const std::string own = "vt4patch-hd-textures/mechs/atlas_body.dds";
    test::WriteText(game / own, "the user's own");
    const Snapshot before = test::TakeSnapshot(game.path());
    ASSERT_EQ(Install(game, bundles, true).result, RunResult::Success);

    test::fault::FailPath(L"\\vt4patch-textures.txt");
    {
        LogCapture capture;
        EXPECT_EQ(RunUninstall(game.path(), true), RunResult::Failed) << test::Narrow(capture.text());
    }
    test::fault::Reset();
    EXPECT_TRUE(test::Exists(game / "vt4patch-textures.txt"));
    EXPECT_EQ(test::ReadText(game / (own + ".vt4patch-backup")), "the user's own");
    LogCapture capture;
    ASSERT_EQ(RunUninstall(game.path(), true), RunResult::Success) << test::Narrow(capture.text());
    EXPECT_EQ(test::ReadText(game / own), "the user's own");
    EXPECT_EQ(test::DiffSnapshots(before, test::TakeSnapshot(game.path())), "");
}

}  // namespace
}  // namespace vt4
