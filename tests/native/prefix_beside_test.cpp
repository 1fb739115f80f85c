// A game folder in no prefix whose DLL overrides go into a prefix the install
// is told of (Proton's prefix beside a Steam copy, or one the user names).
#include <gtest/gtest.h>

#include <string>

#include "core/install_record.h"
#include "install/install_run.h"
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
    // Told of no launcher, the run gives the wine command with that prefix.
    EXPECT_NE(capture_.text().find(L"\nStart the game with Wine:\n  cd '" + Game() + L"' && WINEPREFIX='" + Prefix() +
                                   L"' wine VT4Hire.exe -window\n"),
              std::wstring::npos)
        << test::Narrow(capture_.text());

    ASSERT_EQ(Install(std::wstring()), RunResult::Success) << test::Narrow(capture_.text());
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
    EXPECT_NE(capture_.text().find(L"  Steam launch options:  WINEDLLOVERRIDES=\"dinput,ddraw=n,b\" %command%\n"),
              std::wstring::npos);
}

}  // namespace
}  // namespace vt4
