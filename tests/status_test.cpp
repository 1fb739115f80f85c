// The status check on sample game folders: a fresh install is as recorded;
// changed, replaced and deleted files are named; the check changes nothing.
#include "status/status_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/install_record.h"
#include "install/install_run.h"
#include "core/text.h"
#include "media/movies.h"
#include "tests/support/test_support.h"

namespace vt4 {
namespace {

using test::LogCapture;
using test::Narrow;
using test::TempDir;
using test::WriteText;

const std::string kTextureList =
    "# Vanteon 4 Hirelings Modernization Patch: upscaled textures from bundle 0123456789abcdef0123456789abcdef; "
    "uninstall removes these files\r\n"
    "vt4patch-hd-textures\\mech\\hull.dds\r\n"
    "vt4patch-hd-normals/mech/hull_n.dds\r\n"
    "vt4patch-hd-textures\\..\\VT4Hire.exe\r\n"
    "C:\\Windows\\win.ini\r\n";

class Status : public testing::Test {
protected:
    void SetUp() override { test::MakeSampleGame(dir_.path()); }

    StatusResult Check() {
        capture_.Clear();
        const StatusResult r = RunStatus(dir_.path());
        log_ = capture_.text();
        return r;
    }
    bool Logged(const std::wstring& text) const { return log_.find(text) != std::wstring::npos; }
    void Install() { ASSERT_EQ(RunInstall(dir_.path(), true, test::WithMovies(true)), RunResult::Success); }
    void AddTextures() {
        WriteText(dir_ / "vt4patch-textures.txt", kTextureList);
        WriteText(dir_ / "vt4patch-hd-textures/mech/hull.dds", "DDS hull");
        WriteText(dir_ / "vt4patch-hd-normals/mech/hull_n.dds", "DDS normals");
    }

    TempDir dir_;
    LogCapture capture_;
    std::wstring log_;
};

TEST_F(Status, AFreshInstallIsAsRecorded) {
    Install();
    AddTextures();
    EXPECT_EQ(Check(), StatusResult::AsRecorded) << Narrow(log_);
    EXPECT_TRUE(Logged(L"vt4patch 3.0.0 - status\nInstall: " + dir_.path() + L"\n\n"));
    EXPECT_TRUE(Logged(L"\nRelease: 3.1c, supported\nPatch: installed, version 3.0.0, "));
    EXPECT_TRUE(Logged(L"Components: upscaled movies\n\nFiles:\n  ok       dinput.dll\n  ok       ddraw.dll\n"
                       L"  ok       vt4hook.ini\n  ok       Vanteon 4 Hirelings (Windowed).lnk\n"
                       L"  ok       Assets\\Binaries\\imagehlp.dll.vt4patch-disabled\n"
                       L"  ok       options.ini.vt4patch-backup\n"));
    const std::vector<MovieEntry> movies = LoadMovieList();
    ASSERT_FALSE(movies.empty());
    EXPECT_TRUE(Logged(L"  ok       vt4patch-hd\\" + Utf8ToWide(movies[0].fileName) + L"\n"));
    EXPECT_TRUE(Logged(L"  ok       vt4patch-textures.txt\n  ok       vt4patch-hd-textures\\mech\\hull.dds\n"
                       L"  ok       vt4patch-hd-normals\\mech\\hull_n.dds\n\nAll "));
    // Lines of the list that lead out of the texture folders are not files of the patch.
    EXPECT_FALSE(Logged(L"VT4Hire.exe\n")) << Narrow(log_);
    EXPECT_FALSE(Logged(L"win.ini"));
}

TEST_F(Status, NamesEveryChangedAndMissingFileAndChangesNothing) {
    Install();
    AddTextures();
    const std::vector<MovieEntry> movies = LoadMovieList();
    ASSERT_GE(movies.size(), 2u);
    const std::wstring movie = L"vt4patch-hd\\" + Utf8ToWide(movies[1].fileName);
    WriteText(dir_ / ("vt4patch-hd/" + movies[1].fileName), "not the movie");
    WriteText(dir_ / "ddraw.dll", "another ddraw.dll");
    std::filesystem::remove(std::filesystem::path(dir_ / "vt4patch-hd-normals/mech/hull_n.dds"));
    std::filesystem::remove(std::filesystem::path(dir_ / "options.ini.vt4patch-backup"));
    const test::Snapshot before = test::TakeSnapshot(dir_.path());

    EXPECT_EQ(Check(), StatusResult::ChangedOrMissing);
    EXPECT_TRUE(Logged(L"  changed  ddraw.dll\n")) << Narrow(log_);
    EXPECT_TRUE(Logged(L"  changed  " + movie + L"\n"));
    EXPECT_TRUE(Logged(L"  missing  vt4patch-hd-normals\\mech\\hull_n.dds\n"));
    EXPECT_TRUE(Logged(L"  missing  options.ini.vt4patch-backup\n"));
    EXPECT_TRUE(Logged(L"  ok       dinput.dll\n"));
    EXPECT_TRUE(Logged(L"\n4 of "));
    EXPECT_EQ(test::DiffSnapshots(before, test::TakeSnapshot(dir_.path())), "");
}

TEST_F(Status, TexturesRecordedWithoutTheirListShowTheListMissing) {
    Install();
    InstallRecord record;
    ASSERT_TRUE(ReadInstallRecord(dir_ / "vt4patch-install.ini", record));
    record["hd_textures"] = "1";
    ASSERT_TRUE(WriteInstallRecord(dir_ / "vt4patch-install.ini", record));
    EXPECT_EQ(Check(), StatusResult::ChangedOrMissing);
    EXPECT_TRUE(Logged(L"Components: upscaled movies, upscaled textures\n"));
    EXPECT_TRUE(Logged(L"  missing  vt4patch-textures.txt\n")) << Narrow(log_);
}

TEST_F(Status, AFolderWithoutThePatchIsAsRecorded) {
    EXPECT_EQ(Check(), StatusResult::AsRecorded);
    EXPECT_TRUE(Logged(L"Release: 3.1c, supported\nPatch: not installed\n"));
    EXPECT_FALSE(Logged(L"Files:"));
}

TEST_F(Status, AnotherReleaseOrNoGameIsNotSupported) {
    Install();
    WriteText(dir_ / "VT4Hire.exe", "another build");
    EXPECT_EQ(Check(), StatusResult::NotSupported);
    EXPECT_TRUE(Logged(L"error: unsupported VT4Hire.exe build\n"));
    // The patch on it is still described.
    EXPECT_TRUE(Logged(L"Release: not the supported release 3.1c\nPatch: installed"));

    std::filesystem::remove(std::filesystem::path(dir_ / "VT4Hire.exe"));
    EXPECT_EQ(Check(), StatusResult::NotSupported);
    EXPECT_TRUE(Logged(L"error: VT4Hire.exe not found in the install directory\n"));
    EXPECT_EQ(RunStatus(dir_ / "no-such-folder"), StatusResult::NotSupported);
}

}  // namespace
}  // namespace vt4
