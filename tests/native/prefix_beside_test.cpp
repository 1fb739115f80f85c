// A game folder in no prefix whose DLL overrides go into a prefix the install
// is told of (Proton's prefix beside a Steam copy, or one the user names).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/install_record.h"
#include "install/install_run.h"
#include "tests/support/link_reader.h"
#include "tests/support/test_support.h"
#include "uninstall/uninstall_run.h"

namespace vt4 {
namespace {

using test::TempDir;

constexpr char kUserReg[] = "WINE REGISTRY Version 2\n;; All keys relative to \\\\User\\\\S-1-5-21-0-0-0-1000\n\n"
                            "#arch=win64\n";
constexpr char kKey[] = "[Software\\\\Wine\\\\AppDefaults\\\\VT4Hire.exe\\\\DllOverrides]";

class PrefixBesideRun : public ::testing::Test {
protected:
    PrefixBesideRun() {
        test::MakeSampleGame(Game());
        test::WriteText(dir_ / "compatdata/7/pfx/drive_c/windows/win.ini", "");
        test::WriteText(UserReg(), kUserReg);
        // Proton's drive links, and one the user added for the library.
        std::filesystem::create_directories(test::Narrow(Prefix() + L"/dosdevices"));
        std::filesystem::create_symlink("../drive_c", test::Narrow(Prefix() + L"/dosdevices/c:"));
        std::filesystem::create_symlink("/", test::Narrow(Prefix() + L"/dosdevices/z:"));
        std::filesystem::create_symlink(test::Narrow(dir_.path()), test::Narrow(Prefix() + L"/dosdevices/d:"));
    }
    // The windowed shortcut's target and working folder, as read back.
    std::string ShortcutTarget() const {
        test::LinkFields link;
        EXPECT_TRUE(test::ReadLinkFields(test::ReadBytes(Game() + L"/Vanteon 4 Hirelings (Windowed).lnk"), link));
        EXPECT_EQ(link.target, link.workingDirectory + L"\\VT4Hire.exe");
        return test::Narrow(link.target);
    }
    std::wstring Game() const { return dir_ / "common/Vanteon Hirelings"; }
    std::wstring Prefix() const { return dir_ / "compatdata/7/pfx"; }
    std::wstring UserReg() const { return Prefix() + L"/user.reg"; }
    RunResult Install(const std::wstring& prefix) {
        RunControls controls;
        controls.assumeYes = true;
        controls.winePrefix = prefix;
        return RunInstall(Game(), Components{}, controls);
    }
    InstallRecord Record() const {
        InstallRecord record;
        EXPECT_TRUE(ReadInstallRecord(Game() + L"/vt4patch-install.ini", record));
        return record;
    }

    TempDir dir_;
    test::LogCapture capture_;
};

// The update names no prefix: it keeps the overrides where the install set
// them, so that the uninstall still finds and removes them.
TEST_F(PrefixBesideRun, OverridesGoThereStayThereOnAnUpdateAndGoOnUninstall) {
    ASSERT_EQ(Install(Prefix()), RunResult::Success) << test::Narrow(capture_.text());
    EXPECT_NE(test::ReadText(UserReg()).find(kKey), std::string::npos);
    EXPECT_EQ(Record()["wine.dll_overrides"], "set");
    EXPECT_EQ(Record()["wine.dll_overrides.in"], test::Narrow(UserReg()));
    EXPECT_NE(capture_.text().find(L"\nLaunch with the new shortcut, or:\n  VT4Hire.exe -window\n"), std::wstring::npos);
    // The shortcut is opened in that prefix, so it names the game by its drives.
    EXPECT_EQ(ShortcutTarget(), "D:\\common\\Vanteon Hirelings\\VT4Hire.exe");

    ASSERT_EQ(Install(std::wstring()), RunResult::Success) << test::Narrow(capture_.text());
    EXPECT_EQ(ShortcutTarget(), "D:\\common\\Vanteon Hirelings\\VT4Hire.exe");
    EXPECT_EQ(Record()["wine.dll_overrides"], "set");
    EXPECT_EQ(Record()["wine.dll_overrides.in"], test::Narrow(UserReg()));
    EXPECT_NE(test::ReadText(UserReg()).find(kKey), std::string::npos);

    ASSERT_EQ(RunUninstall(Game(), true), RunResult::Success) << test::Narrow(capture_.text());
    EXPECT_EQ(test::ReadText(UserReg()), kUserReg);
}

// Without a prefix, the folder's install ends with what to paste instead.
TEST_F(PrefixBesideRun, WithoutAPrefixTheInstallEndsWithTheLaunchOptions) {
    ASSERT_EQ(Install(std::wstring()), RunResult::Success) << test::Narrow(capture_.text());
    EXPECT_EQ(test::ReadText(UserReg()), kUserReg);
    EXPECT_EQ(Record().count("wine.dll_overrides"), 0u);
    // No prefix known: Wine's default drive Z: for /.
    std::string onZ = "Z:" + test::Narrow(Game()) + "/VT4Hire.exe";
    for (char& c : onZ)
        if (c == '/') c = '\\';
    EXPECT_EQ(ShortcutTarget(), onZ);
    EXPECT_NE(capture_.text().find(L"  Steam launch options:  WINEDLLOVERRIDES=\"dinput,ddraw=n,b\" %command%\n"),
              std::wstring::npos);
}

}  // namespace
}  // namespace vt4
