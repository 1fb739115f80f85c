// Files of the user's that install and uninstall runs meet: hook files that
// are not the patch's, backups left by earlier runs, and what a second run
// finds after a first one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/payload.h"
#include "core/types.h"
#include "install/install_run.h"
#include "tests/support/fault_table.h"
#include "platform/locks.h"
#include "tests/support/test_support.h"
#include "uninstall/uninstall_run.h"

namespace vt4 {
namespace {

using test::LogCapture;
using test::TempDir;

// Each test runs against its own temporary folder holding a sample game, since gtest builds a new
// fixture object for every test. Tests alternate Install() and Uninstall() with edits to files in
// that folder, then check file contents and the log of the latest run.
class UsersFiles : public testing::Test {
protected:
    void SetUp() override { test::MakeSampleGame(dir_.path()); }
    // A fault set with FailPath lives outside the fixture object. Clearing it here keeps it from
    // reaching the next test when an ASSERT leaves a test before its own Reset().
    void TearDown() override { test::fault::Reset(); }

    // Clears the capture first, so log_ and Logged() cover this run only and not the ones before
    // it. The result is returned unchecked because some tests expect Failed.
    RunResult Install() {
        capture_.Clear();
        const RunResult r = RunInstall(dir_.path(), Components{}, test::Unasked());
        log_ = capture_.text();
        return r;
    }
    RunResult Uninstall() {
        capture_.Clear();
        const RunResult r = RunUninstall(dir_.path(), true);
        log_ = capture_.text();
        return r;
    }
    // Plain substring search. An expected text that ends in "\n" also proves that the line ends
    // there: "dinput.dll.vt4patch-backup\n" does not match a list that goes on with a second
    // backup.
    bool Logged(const std::wstring& text) const { return log_.find(text) != std::wstring::npos; }
    std::string Read(const char* name) const { return test::ReadText(dir_ / name); }
    void Write(const char* name, const std::string& text) const { test::WriteText(dir_ / name, text); }

    TempDir dir_;
    LogCapture capture_;
    std::wstring log_;
};

// ---- hook files that are not the patch's, met by an update -------------------------

TEST_F(UsersFiles, UpdateBacksUpADllThatIsNotThePatchs) {
    ASSERT_EQ(Install(), RunResult::Success);
    // The first install has put the patch's DLL here, so these bytes stand for another program's
    // DLL copied over it. The second install has to save them before it writes its own again.
    Write("dinput.dll", "OTHER");
    ASSERT_EQ(Install(), RunResult::Success) << test::Narrow(log_);
    EXPECT_TRUE(Logged(L"  - backups: dinput.dll.vt4patch-backup\n"));
    EXPECT_EQ(Read("dinput.dll.vt4patch-backup"), "OTHER");
    ASSERT_EQ(Uninstall(), RunResult::Success);
    EXPECT_EQ(Read("dinput.dll"), "OTHER");
}

TEST_F(UsersFiles, UpdateAfterAnUninstallCutShortBacksUpTheRestoredDlls) {
    Write("dinput.dll", "ORIG dinput");
    Write("ddraw.dll", "ORIG ddraw");
    ASSERT_EQ(Install(), RunResult::Success);
    // An uninstall that restored the DLLs and was killed before it deleted the record.
    for (const char* name : {"dinput.dll", "ddraw.dll"}) {
        // The target goes first because what std::rename does with an existing target depends on
        // the platform. Together the two calls leave the original under its own name and no
        // backup, while the install record stays.
        ASSERT_EQ(std::remove(test::Narrow(dir_ / name).c_str()), 0);
        ASSERT_EQ(std::rename(test::Narrow(dir_ / (std::string(name) + ".vt4patch-backup")).c_str(),
                              test::Narrow(dir_ / name).c_str()),
                  0);
    }
    ASSERT_EQ(Install(), RunResult::Success) << test::Narrow(log_);
    // Both names on one line show that the leftover record did not make the run take the restored
    // DLLs for the patch's own.
    EXPECT_TRUE(Logged(L"  - backups: dinput.dll.vt4patch-backup ddraw.dll.vt4patch-backup\n"));
    ASSERT_EQ(Uninstall(), RunResult::Success);
    EXPECT_EQ(Read("dinput.dll"), "ORIG dinput");
    EXPECT_EQ(Read("ddraw.dll"), "ORIG ddraw");
}

TEST_F(UsersFiles, UpdateRefusesWhenTheBackupHoldsOtherBytes) {
    // The first install moves "ORIG" into the backup name. With "OTHER" then in ddraw.dll, two
    // different user files compete for that one name, and the run must lose neither.
    Write("ddraw.dll", "ORIG");
    ASSERT_EQ(Install(), RunResult::Success);
    Write("ddraw.dll", "OTHER");
    // Taken after the last edit, so any difference found later was made by the refused run itself.
    const test::Snapshot before = test::TakeSnapshot(dir_.path());
    EXPECT_EQ(Install(), RunResult::Failed);
    EXPECT_TRUE(Logged(L"error: ddraw.dll is not the patch's and ddraw.dll.vt4patch-backup holds other bytes;"))
        << test::Narrow(log_);
    // The refusal comes before anything is changed, so there is nothing to roll back; the equal
    // snapshots below confirm it.
    EXPECT_FALSE(Logged(L"Rolling back"));
    EXPECT_EQ(test::DiffSnapshots(before, test::TakeSnapshot(dir_.path())), "");
}

TEST_F(UsersFiles, UpdateTellsTheHookConfigurationsOwnerByItsText) {
    ASSERT_EQ(Install(), RunResult::Success);
    // Saved by the game's options screen: still the patch's file.
    Write("vt4hook.ini", Read("vt4hook.ini") + "[saved]\r\nby_game=1\r\n");
    // With the install record present, an added section leaves the file the patch's and no backup
    // is made. Without a record the rule is stricter: there an added key makes the file the
    // user's.
    ASSERT_EQ(Install(), RunResult::Success);
    EXPECT_FALSE(test::Exists(dir_ / "vt4hook.ini.vt4patch-backup"));
    // Replaced by a configuration of the user's own.
    Write("vt4hook.ini", "[controls]\r\nvt5=1\r\n");
    ASSERT_EQ(Install(), RunResult::Success);
    EXPECT_EQ(Read("vt4hook.ini.vt4patch-backup"), "[controls]\r\nvt5=1\r\n");
    ASSERT_EQ(Uninstall(), RunResult::Success);
    EXPECT_EQ(Read("vt4hook.ini"), "[controls]\r\nvt5=1\r\n");
}

// ---- backups left by earlier runs ----------------------------------------------------

TEST_F(UsersFiles, AStaleDllBackupIsKeptAndTheCurrentDllBackedUp) {
    // Contents by step: install saves ORIG as the backup, and MOD then replaces the patch's DLL.
    // The next install finds ORIG under the backup name and MOD in place, so ORIG moves to -1 and
    // MOD takes the plain backup name. The last uninstall therefore brings back MOD, not ORIG.
    Write("dinput.dll", "ORIG");
    ASSERT_EQ(Install(), RunResult::Success);
    Write("dinput.dll", "MOD");
    ASSERT_EQ(Uninstall(), RunResult::Success);  // leaves MOD and its backup ORIG
    ASSERT_EQ(Install(), RunResult::Success) << test::Narrow(log_);
    EXPECT_TRUE(Logged(L"  - keep the older backup dinput.dll.vt4patch-backup as dinput.dll.vt4patch-backup-1\n"));
    ASSERT_EQ(Uninstall(), RunResult::Success);
    EXPECT_EQ(Read("dinput.dll"), "MOD");
    EXPECT_EQ(Read("dinput.dll.vt4patch-backup-1"), "ORIG");
}

TEST_F(UsersFiles, AnOptionsBackupLeftByAFailedInstallIsNotTrusted) {
    const std::string original = Read("options.ini");
    // Makes the install fail at the DLL, after options.ini has been backed up. That leaves a
    // backup with no completed install behind it.
    test::fault::FailPath(L"\\dinput.dll");
    ASSERT_EQ(Install(), RunResult::Failed);
    test::fault::Reset();
    ASSERT_EQ(Read("options.ini.vt4patch-backup"), original);

    Write("options.ini", "[graphics options]\r\nscreenwidth=1280\r\n");
    Write("options.ini.vt4patch-backup-1", "taken");  // the next free number is used
    ASSERT_EQ(Install(), RunResult::Success) << test::Narrow(log_);
    // The old backup no longer matches the edited options.ini, so it is moved aside. Number 1 is
    // occupied, so it becomes -2, and the plain name is free for the 1280 version that the
    // uninstall restores.
    EXPECT_EQ(Read("options.ini.vt4patch-backup-2"), original);
    ASSERT_EQ(Uninstall(), RunResult::Success);
    EXPECT_EQ(Read("options.ini"), "[graphics options]\r\nscreenwidth=1280\r\n");
    EXPECT_EQ(Read("options.ini.vt4patch-backup-1"), "taken");
}

TEST_F(UsersFiles, ABackupEqualToTheCurrentFileIsUsedAsItIs) {
    const std::string original = Read("options.ini");
    // Same bytes as the current file, so the install neither writes a new backup nor renames this
    // one, yet the uninstall can still restore from it.
    Write("options.ini.vt4patch-backup", original);
    ASSERT_EQ(Install(), RunResult::Success);
    EXPECT_FALSE(Logged(L"  - backups:"));
    EXPECT_FALSE(test::Exists(dir_ / "options.ini.vt4patch-backup-1"));
    ASSERT_EQ(Uninstall(), RunResult::Success);
    EXPECT_EQ(Read("options.ini"), original);
}

// ---- what a run finds after another ---------------------------------------------------

TEST_F(UsersFiles, ASecondUninstallKeepsTheHookConfigurationTheFirstRestored) {
    Write("vt4hook.ini", "[controls]\r\nvt5=1\r\n");
    ASSERT_EQ(Install(), RunResult::Success);
    ASSERT_EQ(Uninstall(), RunResult::Success);
    ASSERT_EQ(Read("vt4hook.ini"), "[controls]\r\nvt5=1\r\n");
    // The first uninstall has used up the record, so this run can judge the file only by its
    // content.
    ASSERT_EQ(Uninstall(), RunResult::Success);
    EXPECT_EQ(Read("vt4hook.ini"), "[controls]\r\nvt5=1\r\n");
}

// Without a record only a configuration that provably is the patch's goes:
// one an install writes, byte for byte, as the game may have saved it since.
// A file that only opens like the template, or sits beside the patch's DLLs,
// may be the user's and stays.
TEST_F(UsersFiles, WithoutARecordTheHookConfigurationGoesOnlyWhenItIsThePatchs) {
    std::vector<unsigned char> hookTemplate;
    ASSERT_TRUE(LoadPayload(PayloadHookTemplate, hookTemplate));
    // The template's first line without its line ending, used below to build a user's file that
    // starts the same way.
    const std::string firstLine(hookTemplate.begin(),
                                std::find(hookTemplate.begin(), hookTemplate.end(), static_cast<unsigned char>('\r')));
    // Imitates the game changing values in place: the first character after each key becomes '1'
    // and the length stays the same. The leading "\r\n" matches a key only at the start of a line.
    // If "\r\ndecay=" is found at 10, the value starts at 10 + 2 + 6 = 18. A key that is absent is
    // skipped.
    auto savedByGame = [](std::string text) {
        for (const char* key : {"decay=", "gyro="}) {
            const std::size_t at = text.find(std::string("\r\n") + key);
            if (at != std::string::npos) text[at + 2 + std::strlen(key)] = '1';
        }
        return text;
    };
    struct Case {
        const char* name;
        bool patchDllsStay;
        // Receives vt4hook.ini as the install wrote it and returns what the uninstall will find in
        // its place.
        std::function<std::string(const std::string& installed)> text;
        bool removed;
    };
    const Case cases[] = {
        {"no DLLs and the patch's text", false, [](const std::string& t) { return t; }, true},
        {"no DLLs and the patch's text as the game saved it", false, savedByGame, true},
        {"the patch's DLLs and the patch's text", true, [](const std::string& t) { return t; }, true},
        {"the patch's DLLs and the user's text", true, [](const std::string&) { return "[controls]\r\nvt5=1\r\n"; },
         false},
        {"no DLLs and the user's text", false, [](const std::string&) { return "[controls]\r\nvt5=1\r\n"; }, false},
        {"no DLLs and the user's text opening like the template", false,
         [&](const std::string&) { return firstLine + "\r\n[controls]\r\nvt5=1\r\n"; }, false},
        {"no DLLs and the patch's text with a key of the user's", false,
         [](const std::string& t) { return t + "[mine]\r\nkept=1\r\n"; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, separate from dir_, so nothing one case leaves behind can
        // affect the next.
        TempDir dir;
        test::MakeSampleGame(dir.path());
        ASSERT_EQ(RunInstall(dir.path(), Components{}, test::Unasked()), RunResult::Success);
        // Deleting the record forces the uninstall to decide from the files alone.
        ASSERT_EQ(std::remove(test::Narrow(dir / "vt4patch-install.ini").c_str()), 0);
        if (!c.patchDllsStay) {
            ASSERT_EQ(std::remove(test::Narrow(dir / "dinput.dll").c_str()), 0);
            ASSERT_EQ(std::remove(test::Narrow(dir / "ddraw.dll").c_str()), 0);
        }
        const std::string text = c.text(test::ReadText(dir / "vt4hook.ini"));
        test::WriteText(dir / "vt4hook.ini", text);
        ASSERT_EQ(RunUninstall(dir.path(), true), RunResult::Success);
        EXPECT_EQ(test::Exists(dir / "vt4hook.ini"), !c.removed);
        if (!c.removed) {
            // A file that stays must also be unchanged, not merely present.
            EXPECT_EQ(test::ReadText(dir / "vt4hook.ini"), text);
        }
    }
}

// The user's configuration that opens like the template, put back by a first
// uninstall, outlives a second one.
TEST_F(UsersFiles, ASecondUninstallKeepsAConfigurationThatOpensLikeTheTemplate) {
    std::vector<unsigned char> hookTemplate;
    ASSERT_TRUE(LoadPayload(PayloadHookTemplate, hookTemplate));
    const std::string own = std::string(hookTemplate.begin(), std::find(hookTemplate.begin(), hookTemplate.end(),
                                                                        static_cast<unsigned char>('\r'))) +
                            "\r\n[controls]\r\nvt5=1\r\n";
    Write("vt4hook.ini", own);
    ASSERT_EQ(Install(), RunResult::Success);
    // Shows that the install already took this file for the user's in spite of the shared first
    // line; otherwise there would be no backup to restore.
    ASSERT_EQ(Read("vt4hook.ini.vt4patch-backup"), own);
    ASSERT_EQ(Uninstall(), RunResult::Success);
    ASSERT_EQ(Read("vt4hook.ini"), own);
    ASSERT_EQ(Uninstall(), RunResult::Success);
    EXPECT_EQ(Read("vt4hook.ini"), own);
}

TEST_F(UsersFiles, RunsRemoveTheTemporaryFilesOfARunCutShort) {
    // One name lies in a subfolder, so the cleanup has to look beyond the top of the game folder.
    const char* leftovers[] = {"vt4hook.ini.vt4patch-new", "options.ini.vt4patch-new", ".vt4copy-a1B2c3",
                               "vt4patch-hd/vt4_intro.bik.vt4patch-new"};
    // Install goes first, so the uninstall has an installation to remove. The leftovers are
    // written anew for each run, which shows that both kinds clean up.
    for (const bool install : {true, false}) {
        SCOPED_TRACE(install ? "install" : "uninstall");
        for (const char* name : leftovers) Write(name, "left by a killed run");
        // Has the temporary marker in the middle of its name, not at the end, so a cleanup that
        // matched it anywhere would delete a user's file.
        Write("notes.vt4patch-new.txt", "the user's");
        ASSERT_EQ(install ? Install() : Uninstall(), RunResult::Success) << test::Narrow(log_);
        for (const char* name : leftovers) EXPECT_FALSE(test::Exists(dir_ / name)) << name;
        EXPECT_EQ(Read("notes.vt4patch-new.txt"), "the user's");
    }
}

// ---- two runs at once -------------------------------------------------------------------

TEST_F(UsersFiles, ARunFailsAtOnceWhileAnotherWorksOnTheFolder) {
    const test::Snapshot before = test::TakeSnapshot(dir_.path());
    {
        // Stands for the other run. The inner block ends its lifetime and so releases the lock
        // before the folder is compared and the next install starts.
        platform::FolderLock otherRun;
        ASSERT_EQ(otherRun.Acquire(dir_ / "vt4patch.lock"), platform::LockResult::Locked);
        for (const bool install : {true, false}) {
            SCOPED_TRACE(install ? "install" : "uninstall");
            EXPECT_EQ(install ? Install() : Uninstall(), RunResult::Failed);
            EXPECT_TRUE(Logged(L"error: another setup run is working on this folder\n")) << test::Narrow(log_);
            // No plan in the log means the run stopped at the lock, before working out any
            // changes.
            EXPECT_FALSE(Logged(L"Plan:"));
        }
    }
    EXPECT_EQ(test::DiffSnapshots(before, test::TakeSnapshot(dir_.path())), "");
    ASSERT_EQ(Install(), RunResult::Success);
    // A run that gets the lock also removes the lock file when it is done, so none stays in the
    // game folder.
    EXPECT_FALSE(test::Exists(dir_ / "vt4patch.lock"));
    ASSERT_EQ(Uninstall(), RunResult::Success);
    EXPECT_FALSE(test::Exists(dir_ / "vt4patch.lock"));
}

}  // namespace
}  // namespace vt4
