// A game folder in no prefix whose DLL overrides go into a prefix the install
// is told of (Proton's prefix beside a Steam copy, or one the user names).
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "core/install_record.h"
#include "gamecfg/wine_overrides.h"
#include "gamecfg/wine_overrides_user_reg.h"
#include "install/install_run.h"
#include "tests/support/fault_table.h"
#include "tests/support/link_reader.h"
#include "tests/support/test_support.h"
#include "uninstall/uninstall_run.h"

namespace vt4 {
namespace {

using test::TempDir;

constexpr char kUserReg[] =
    "WINE REGISTRY Version 2\n;; All keys relative to \\\\User\\\\S-1-5-21-0-0-0-1000\n\n"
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
    // A prefix kept apart from the game, as a launcher such as Heroic keeps one.
    std::wstring LauncherPrefix() {
        const std::wstring prefix = dir_ / "Prefixes/default/Vanteon";
        test::WriteText(prefix + L"/drive_c/windows/win.ini", "");
        test::WriteText(prefix + L"/user.reg", kUserReg);
        std::filesystem::create_directories(test::Narrow(prefix + L"/dosdevices"));
        std::filesystem::create_symlink("../drive_c", test::Narrow(prefix + L"/dosdevices/c:"));
        return prefix;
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

// The prefix the install used is the one the uninstall decides for, also one
// not beside the game as a launcher such as Heroic keeps them: another patched
// copy inside it keeps the overrides (the plan says so), and the last copy to
// go takes them away, without the prefix being named again.
TEST_F(PrefixBesideRun, AnotherPatchedCopyInThePrefixTheInstallUsedKeepsTheOverrides) {
    const std::wstring prefix = LauncherPrefix();
    const std::wstring userReg = prefix + L"/user.reg";
    const std::wstring other = prefix + L"/drive_c/Games/Second";
    test::MakeSampleGame(other);
    ASSERT_EQ(Install(prefix), RunResult::Success) << test::Narrow(capture_.text());
    ASSERT_EQ(RunInstall(other, Components{}, test::Unasked()), RunResult::Success) << test::Narrow(capture_.text());
    const std::string both = test::ReadText(userReg);
    EXPECT_EQ(Record()["wine.prefix"], test::Narrow(prefix));

    capture_.Clear();
    ASSERT_EQ(RunUninstall(Game(), true), RunResult::Success) << test::Narrow(capture_.text());
    const std::wstring log = capture_.text();
    EXPECT_NE(log.find(L"  - keep the Wine DLL overrides for VT4Hire.exe (" + userReg +
                       L"), which another patched copy of the game may need\n"),
              std::wstring::npos)
        << test::Narrow(log);
    EXPECT_NE(log.find(L"Kept the Wine DLL overrides for VT4Hire.exe: the patched game folder " + other +
                       L" in the same Wine prefix needs them\n"),
              std::wstring::npos)
        << test::Narrow(log);
    EXPECT_EQ(log.find(L"left it alone"), std::wstring::npos) << test::Narrow(log);
    EXPECT_EQ(test::ReadText(userReg), both);

    ASSERT_EQ(RunUninstall(other, true), RunResult::Success) << test::Narrow(capture_.text());
    EXPECT_EQ(test::ReadText(userReg).find("native,builtin"), std::string::npos);
}

// An install into a prefix it was told of that fails after setting the
// overrides there (the record cannot be written) puts that user.reg back byte
// for byte, and so does the next run after an install killed at any point:
// the journal names the prefix, which need not be named again.
TEST_F(PrefixBesideRun, AFailedOrKilledInstallPutsTheUserRegOfItsPrefixBack) {
    const std::wstring prefix = LauncherPrefix();
    const std::wstring userReg = prefix + L"/user.reg";
    const std::wstring journal = Game() + L"/vt4patch-journal.txt";
    test::fault::FailPath(L"vt4patch-install.ini");
    EXPECT_EQ(Install(prefix), RunResult::Failed);
    test::fault::Reset();
    EXPECT_NE(capture_.text().find(L"Rollback complete."), std::wstring::npos) << test::Narrow(capture_.text());
    EXPECT_EQ(test::ReadText(userReg), kUserReg);
    EXPECT_FALSE(test::Exists(journal));

    int edited = 0;
    for (long n = 1;; ++n) {
        SCOPED_TRACE("ended at operation " + std::to_string(n));
        std::filesystem::remove_all(test::Narrow(Game()));
        test::MakeSampleGame(Game());
        test::WriteText(userReg, kUserReg);
        const pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            test::fault::Reset();
            test::fault::EndProcessAtNth(n, 99);
            _exit(Install(prefix) == RunResult::Success ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        if (WEXITSTATUS(status) == 0) break;
        ASSERT_EQ(WEXITSTATUS(status), 99);
        edited += test::ReadText(userReg) != kUserReg;
        capture_.Clear();
        EXPECT_EQ(RunUninstall(Game(), true), RunResult::Success) << test::Narrow(capture_.text());
        EXPECT_EQ(test::ReadText(userReg), kUserReg) << test::Narrow(capture_.text());
        EXPECT_FALSE(test::Exists(journal));
        if (HasFailure()) return;
    }
    EXPECT_GT(edited, 0);
}

// The journal's entry of a user.reg edit is undone in the prefix it notes only
// while that folder is a prefix whose user.reg the entry names, and no other
// prefix holds the game folder: the journal is a file anyone could have edited.
TEST_F(PrefixBesideRun, TheUndoOfAJournaledEditTakesOnlyTheUserRegOfANotedPrefix) {
    test::MakeSampleGame(dir_ / "inside/drive_c/Games/Vanteon");
    std::filesystem::create_directories(test::Narrow(dir_ / "inside/dosdevices"));
    test::WriteText(dir_ / "inside/user.reg", kUserReg);
    test::WriteText(dir_ / "plain/user.reg", kUserReg);
    const struct {
        const char* what;
        std::wstring game, prefix, userReg;
        bool undone;
    } cases[] = {
        {"the prefix the run used", Game(), LauncherPrefix(), dir_ / "Prefixes/default/Vanteon/user.reg", true},
        {"a folder that is no prefix", Game(), dir_ / "plain", dir_ / "plain/user.reg", false},
        {"another prefix's user.reg", Game(), Prefix(), dir_ / "Prefixes/default/Vanteon/user.reg", false},
        {"a prefix while another holds the game folder", dir_ / "inside/drive_c/Games/Vanteon",
         dir_ / "Prefixes/default/Vanteon", dir_ / "Prefixes/default/Vanteon/user.reg", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WineOverridesUndo undo;
        const std::string edited = SetWineOverridesInUserReg(kUserReg, undo);
        test::WriteText(c.userReg, edited);
        JournalEntry entry;
        entry.kind = JournalWineUserReg;
        entry.fields = {test::Narrow(c.userReg), undo.createdKey, "prefix=" + test::Narrow(c.prefix)};
        bool changed = false;
        EXPECT_EQ(UndoJournaledOverrides(c.game, entry, changed), c.undone);
        EXPECT_EQ(changed, c.undone);
        EXPECT_EQ(test::ReadText(c.userReg), c.undone ? std::string(kUserReg) : edited);
        test::WriteText(c.userReg, kUserReg);
    }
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
