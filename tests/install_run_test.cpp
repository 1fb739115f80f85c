// Whole install runs on sample game folders: plan, backups, update mode,
// confirmation, failures and the record.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "core/digest.h"
#include "core/install_record.h"
#include "install/install_run.h"
#include "core/payload.h"
#include "core/types.h"
#include "tests/support/fault_table.h"
#include "platform/display_path.h"
#include "platform/wine.h"
#include "tests/support/test_support.h"
#include "uninstall/uninstall_run.h"

namespace vt4 {
namespace {

using test::LogCapture;
using test::TempDir;

class InstallRun : public testing::Test {
protected:
    void SetUp() override { test::MakeSampleGame(dir_.path()); }
    void TearDown() override { test::fault::Reset(); }

    RunResult Install(const Components& components = Components{}, bool assumeYes = true) {
        capture_.Clear();
        RunControls controls = test::Unasked();
        controls.assumeYes = assumeYes;
        const RunResult r = RunInstall(dir_.path(), components, controls);
        log_ = capture_.text();
        return r;
    }
    bool Logged(const std::wstring& text) const { return log_.find(text) != std::wstring::npos; }
    test::Bytes Payload(int id) const {
        std::vector<unsigned char> bytes;
        EXPECT_TRUE(LoadPayload(id, bytes));
        return bytes;
    }
    InstallRecord Record() const {
        InstallRecord record;
        EXPECT_TRUE(ReadInstallRecord(dir_ / "vt4patch-install.ini", record));
        return record;
    }

    TempDir dir_;
    LogCapture capture_;
    std::wstring log_;
};

TEST_F(InstallRun, FirstInstallPrintsThePlanAndWritesEverything) {
    ASSERT_EQ(Install(), RunResult::Success) << test::Narrow(log_);
    EXPECT_TRUE(
        Logged(L"Vanteon 5-style controls: off\nMouse aim point and Gyro Aim: off\n"
               L"Full company in campaign missions: off\n"
               L"Direct3D 11 renderer and per-pixel lighting: on (Ctrl+F10 in a mission switches the new look)\n"));
    EXPECT_TRUE(Logged(L"Upscaled movies: off\n"));
    EXPECT_TRUE(
        Logged(L"\nPlan:\n  - patch display keys -> 1024x768, 32-bit; quality settings at their highest\n"
               L"  - install dinput.dll ("));
    // Under Wine the Windows build also sets the game's DLL overrides.
    const bool underWine = platform::RunningUnderWine();
    const std::wstring overrides =
        underWine ? L"  - set the Wine DLL overrides dinput, ddraw = native,builtin for VT4Hire.exe "
                    L"(HKEY_CURRENT_USER\\Software\\Wine\\AppDefaults\\VT4Hire.exe\\DllOverrides)\n"
                  : L"";
    EXPECT_TRUE(
        Logged(L"  - install vt4hook.ini\n" +
               platform::DisplayPath(
                   L"  - set aside Assets\\Binaries\\imagehlp.dll (NVIDIA Hardware Error; restored on uninstall)\n") +
               L"  - create Vanteon 4 Hirelings (Windowed).lnk\n" + overrides +
               L"  - backups: options.ini.vt4patch-backup\n\n"));
    EXPECT_TRUE(Logged(platform::DisplayPath(L"Set aside Assets\\Binaries\\imagehlp.dll (restored on uninstall)\n")));
    EXPECT_TRUE(Logged(L"\nInstalled:\n  dinput.dll   "));
    // The native build's folder lies in no prefix: the game needs the
    // overrides on its command line, which the closing lines give.
    const std::wstring closing =
        platform::WindowsProgramsRunUnderWine() && !underWine
            ? L"\nThe overrides are not set in a Wine prefix; start the game with them:\n"
              L"  Steam launch options:  WINEDLLOVERRIDES=\"dinput,ddraw=n,b\" %command%\n"
              L"  Wine:                  WINEDLLOVERRIDES=\"dinput,ddraw=n,b\" wine VT4Hire.exe -window\n"
            : L"\nLaunch with the new shortcut, or:\n  VT4Hire.exe -window\n";
    EXPECT_TRUE(
        Logged(L"  record      " + platform::DisplayPath(dir_.path() + L"\\vt4patch-install.ini") + L"\n" + closing));
    EXPECT_FALSE(Logged(L"warning:"));

    EXPECT_EQ(test::ReadBytes(dir_ / "dinput.dll"), Payload(PayloadDinput));
    EXPECT_EQ(test::ReadBytes(dir_ / "ddraw.dll"), Payload(PayloadDdraw));
    EXPECT_TRUE(test::Exists(dir_ / "vt4hook.ini"));
    EXPECT_TRUE(test::Exists(dir_ / "options.ini.vt4patch-backup"));
    EXPECT_TRUE(test::Exists(dir_ / "Vanteon 4 Hirelings (Windowed).lnk"));
    EXPECT_FALSE(test::Exists(dir_ / "Assets/Binaries/imagehlp.dll"));
    EXPECT_TRUE(test::Exists(dir_ / "Assets/Binaries/imagehlp.dll.vt4patch-disabled"));
    EXPECT_NE(test::ReadText(dir_ / "options.ini").find("screenwidth=1024\r\n"), std::string::npos);

    std::set<std::string> keys;
    for (const auto& [key, value] : Record())
        if (!underWine || key.rfind("wine.", 0) != 0) keys.insert(key);
    if (underWine) {
        EXPECT_EQ(Record().at("wine.dll_overrides"), "set");
    }
    EXPECT_EQ(keys,
              (std::set<std::string>{"aside.imagehlp.dll", "backup.options.ini", "file.ddraw.dll", "file.dinput.dll",
                                     "file.shortcut", "file.vt4hook.ini", "hd_movies", "hd_textures", "install_path",
                                     "installed_utc", "target_sha256", "tool_version"}));
    const InstallRecord record = Record();
    EXPECT_EQ(record.at("tool_version"), "3.0.0");
    EXPECT_EQ(record.at("target_sha256"), SupportedExeDigest);
    EXPECT_EQ(record.at("hd_movies"), "0");
    EXPECT_EQ(record.at("hd_textures"), "0");
    EXPECT_EQ(record.at("backup.options.ini"), "options.ini.vt4patch-backup");
    EXPECT_EQ(record.at("installed_utc").size(), 20u);
}

TEST_F(InstallRun, WithoutOptionsIniItIsCreatedAndNothingIsBackedUp) {
    std::remove(test::Narrow(dir_ / "options.ini").c_str());
    ASSERT_EQ(Install(), RunResult::Success);
    EXPECT_TRUE(Logged(L"  - create display keys -> 1024x768"));
    EXPECT_FALSE(Logged(L"  - backups:"));
    EXPECT_NE(test::ReadText(dir_ / "options.ini").find("screenwidth=1024\n"), std::string::npos);
}

TEST_F(InstallRun, PatchOwnDllIsNotBackedUpAndAStaleBackupMakesRoom) {
    test::WriteBytes(dir_ / "dinput.dll", Payload(PayloadDinput));  // left over by an earlier install
    test::WriteText(dir_ / "ddraw.dll", "user's ddraw");
    test::WriteText(dir_ / "options.ini.vt4patch-backup", "oldest backup");
    const std::string options = test::ReadText(dir_ / "options.ini");
    ASSERT_EQ(Install(), RunResult::Success);
    EXPECT_TRUE(
        Logged(L"  - keep the older backup options.ini.vt4patch-backup as options.ini.vt4patch-backup-1\n"
               L"  - backups: options.ini.vt4patch-backup ddraw.dll.vt4patch-backup\n"));
    EXPECT_FALSE(test::Exists(dir_ / "dinput.dll.vt4patch-backup"));
    EXPECT_EQ(test::ReadText(dir_ / "ddraw.dll.vt4patch-backup"), "user's ddraw");
    EXPECT_EQ(test::ReadText(dir_ / "options.ini.vt4patch-backup-1"), "oldest backup");
    EXPECT_EQ(test::ReadText(dir_ / "options.ini.vt4patch-backup"), options);
    EXPECT_EQ(Record().at("backup.options.ini"), "options.ini.vt4patch-backup");
    EXPECT_EQ(Record().at("backup.ddraw.dll"), "ddraw.dll.vt4patch-backup");
}

TEST_F(InstallRun, UpdateMakesNoHookBackupsAndOnlyRepairsOptions) {
    ASSERT_EQ(Install(), RunResult::Success);
    test::WriteText(dir_ / "options.ini", "[graphics options]\r\nscreenwidth=800\r\nscreenheight=20\r\n");
    ASSERT_EQ(Install(), RunResult::Success);
    EXPECT_TRUE(Logged(L"  - keep the display settings in options.ini; repair invalid ones (update)\n"));
    EXPECT_FALSE(Logged(L"  - backups:"));
    EXPECT_TRUE(Logged(L"Repaired 3 invalid display setting(s) in options.ini\n"));
    EXPECT_FALSE(test::Exists(dir_ / "vt4hook.ini.vt4patch-backup"));
    const std::string options = test::ReadText(dir_ / "options.ini");
    EXPECT_NE(options.find("screenwidth=800\r\n"), std::string::npos);
    EXPECT_NE(options.find("screenheight=768\r\n"), std::string::npos);
    EXPECT_EQ(Record().count("backup.options.ini"), 0u);
    EXPECT_EQ(Record().count("aside.imagehlp.dll"), 1u);
    EXPECT_FALSE(Logged(L"Set aside"));
}

TEST_F(InstallRun, DeclinedPlanChangesNothing) {
    TempDir answers;
    test::WriteText(answers / "n.txt", "n\n");
    ASSERT_NE(std::freopen(test::Narrow(answers / "n.txt").c_str(), "r", stdin), nullptr);
    const test::Snapshot before = test::TakeSnapshot(dir_.path());
    EXPECT_EQ(Install(Components{}, false), RunResult::GameRunning);
    EXPECT_TRUE(Logged(L"\n\nApply the patch? [y/N] Aborted.\n"));
    EXPECT_EQ(test::DiffSnapshots(before, test::TakeSnapshot(dir_.path())), "");
    test::WriteText(answers / "empty.txt", "");
    std::freopen(test::Narrow(answers / "empty.txt").c_str(), "r", stdin);
}

TEST_F(InstallRun, FailedMoveOfDdrawRollsBack) {
    const test::Snapshot before = test::TakeSnapshot(dir_.path());
    test::fault::FailPath(L"\\ddraw.dll");  // the move of ddraw.dll.vt4patch-new onto ddraw.dll
    EXPECT_EQ(Install(), RunResult::Failed);
    test::fault::Reset();
    EXPECT_TRUE(
        Logged(L"error: could not install ddraw.dll\nRolling back...\n"
               L"Rollback complete. Backups were not deleted.\n"));
    EXPECT_FALSE(test::Exists(dir_ / "ddraw.dll.vt4patch-new"));
    EXPECT_EQ(test::DiffSnapshots(before, test::TakeSnapshot(dir_.path())), "added: options.ini.vt4patch-backup\n");
}

TEST_F(InstallRun, ARestoreThatFailsDuringTheRollbackIsReported) {
    test::fault::FailPath(L"vt4patch-install.ini");            // the record cannot be written
    test::fault::FailNthOn(dir_.path() + L"\\dinput.dll", 2);  // nor the new dinput.dll removed again
    EXPECT_EQ(Install(), RunResult::Failed);
    test::fault::Reset();
    EXPECT_TRUE(Logged(L"warning: could not restore dinput.dll\n")) << test::Narrow(log_);
    EXPECT_TRUE(
        Logged(L"Rollback incomplete: the files named above could not be restored. Backups were not deleted.\n"));
    EXPECT_FALSE(Logged(L"Rollback complete."));
    EXPECT_TRUE(test::Exists(dir_ / "dinput.dll"));
}

TEST_F(InstallRun, UnwritableRecordOnUpdateRollsBackAndKeepsThePreviousRecord) {
    ASSERT_EQ(Install(test::WithMovies(true)), RunResult::Success);
    const test::Snapshot before = test::TakeSnapshot(dir_.path());
    test::fault::FailPath(L"vt4patch-install.ini");
    EXPECT_EQ(Install(test::WithMovies(true)), RunResult::Failed);
    test::fault::Reset();
    EXPECT_TRUE(Logged(L"error: could not write the install record\nRolling back...\n"));
    EXPECT_EQ(test::DiffSnapshots(before, test::TakeSnapshot(dir_.path())), "");
}

// An update finds the hook files as it would write them and leaves them
// alone: on a full disk, where nothing more can be written, its rollback then
// has nothing of theirs to write back and is complete.
TEST_F(InstallRun, AnUpdateLeavesIdenticalHookFilesAloneSoAFullDiskRollsBackCompletely) {
    ASSERT_EQ(Install(), RunResult::Success) << test::Narrow(log_);
    const test::Snapshot before = test::TakeSnapshot(dir_.path());
    const wchar_t* const hookFiles[] = {L"dinput.dll", L"ddraw.dll", L"vt4hook.ini"};
    test::fault::Reset();
    test::fault::FailPath(L"vt4patch-install.ini");
    // Written, moved, and the third time (a rollback writing them back) no room.
    for (const wchar_t* name : hookFiles) test::fault::FailNthOn(dir_.path() + L"\\" + name + L".vt4patch-new", 3);
    EXPECT_EQ(Install(), RunResult::Failed);
    const auto operations = test::fault::Operations();
    test::fault::Reset();
    EXPECT_TRUE(Logged(L"error: could not write the install record\nRolling back...\n")) << test::Narrow(log_);
    EXPECT_TRUE(Logged(L"Rollback complete. Backups were not deleted.\n")) << test::Narrow(log_);
    for (const auto& [path, count] : operations)
        for (const wchar_t* name : hookFiles)
            EXPECT_TRUE(count == 0 || path.find(name) == std::wstring::npos) << test::Narrow(path);
    EXPECT_EQ(test::DiffSnapshots(before, test::TakeSnapshot(dir_.path())), "");
}

TEST_F(InstallRun, UsersOwnDllsComeBackAfterUninstall) {
    test::WriteText(dir_ / "dinput.dll", "user's own dinput");
    test::WriteText(dir_ / "ddraw.dll", "user's own ddraw");
    ASSERT_EQ(Install(), RunResult::Success);
    EXPECT_TRUE(
        Logged(L"  - backups: options.ini.vt4patch-backup dinput.dll.vt4patch-backup "
               L"ddraw.dll.vt4patch-backup\n"));
    ASSERT_EQ(RunUninstall(dir_.path(), true), RunResult::Success);
    EXPECT_EQ(test::ReadText(dir_ / "dinput.dll"), "user's own dinput");
    EXPECT_EQ(test::ReadText(dir_ / "ddraw.dll"), "user's own ddraw");
}

TEST_F(InstallRun, FullCycleLeavesTheFreshFolder) {
    const test::Snapshot fresh = test::TakeSnapshot(dir_.path());
    ASSERT_EQ(Install(test::WithMovies(true)), RunResult::Success) << test::Narrow(log_);
    EXPECT_TRUE(Logged(L"Upscaled movies: 21 installed, 0 already up to date\n"));
    ASSERT_EQ(Install(test::WithMovies(false)), RunResult::Success) << test::Narrow(log_);
    EXPECT_TRUE(Logged(platform::DisplayPath(L"  - remove the upscaled movies from vt4patch-hd\\\n")));
    EXPECT_TRUE(Logged(L"Removed 21 upscaled movie(s)\n"));
    EXPECT_FALSE(test::Exists(dir_ / "vt4patch-hd"));
    ASSERT_EQ(Install(test::WithMovies(true)), RunResult::Success) << test::Narrow(log_);
    EXPECT_TRUE(Logged(L"Upscaled movies: 21 installed, 0 already up to date\n"));
    ASSERT_EQ(RunUninstall(dir_.path(), true), RunResult::Success);
    EXPECT_EQ(test::DiffSnapshots(fresh, test::TakeSnapshot(dir_.path())), "");
    ASSERT_EQ(RunUninstall(dir_.path(), true), RunResult::Success);
    EXPECT_EQ(test::DiffSnapshots(fresh, test::TakeSnapshot(dir_.path())), "");
}

// A file of `size` bytes that starts with `start`, written past a hole so
// that it costs no space.
void WriteSized(const std::wstring& path, const std::string& start, std::uint64_t size) {
    std::ofstream out(std::filesystem::path(path), std::ios::binary | std::ios::trunc);
    out << start;
    out.seekp(static_cast<std::streamoff>(size - 1));
    out.put('\n');
    ASSERT_TRUE(out.good());
}

constexpr std::uint64_t kAboveTheLimit = 16 * 1024 * 1024 + 1;

TEST_F(InstallRun, FirstInstallRefusesASettingsFileItCannotReadBeforeChangingAnything) {
    struct Case {
        const char* name;
        std::function<void(const std::wstring&)> arrange;
        std::wstring error;
    } const cases[] = {
        {"options.ini above the limit",
         [](const std::wstring& dir) { WriteSized(dir + L"/options.ini", "[graphics options]\n", kAboveTheLimit); },
         L"error: options.ini is larger than 16 MiB\n"},
        {"options.ini in UTF-16 with an odd byte",
         [](const std::wstring& dir) { test::WriteText(dir + L"/options.ini", std::string("\xFF\xFE[\0x", 5)); },
         L"error: options.ini is UTF-16 text with a broken last character\n"},
        {"vt4hook.ini above the limit",
         [](const std::wstring& dir) { WriteSized(dir + L"/vt4hook.ini", "[controls]\nvt5=1\n", kAboveTheLimit); },
         L"error: vt4hook.ini is larger than 16 MiB\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        test::MakeSampleGame(dir.path());
        c.arrange(dir.path());
        const test::Snapshot before = test::TakeSnapshot(dir.path());
        LogCapture capture;
        EXPECT_EQ(RunInstall(dir.path(), Components{}, test::Unasked()), RunResult::Failed);
        EXPECT_NE(capture.text().find(c.error), std::wstring::npos) << test::Narrow(capture.text());
        EXPECT_EQ(capture.text().find(L"Plan:"), std::wstring::npos);
        EXPECT_EQ(test::DiffSnapshots(before, test::TakeSnapshot(dir.path())), "");
    }
}

TEST_F(InstallRun, UpdateLeavesAnOptionsIniAboveTheLimitAlone) {
    ASSERT_EQ(Install(), RunResult::Success) << test::Narrow(log_);
    WriteSized(dir_ / "options.ini", "[graphics options]\nscreenwidth=1\n", kAboveTheLimit);
    ASSERT_EQ(Install(), RunResult::Success) << test::Narrow(log_);
    EXPECT_TRUE(Logged(L"warning: options.ini not checked: options.ini is larger than 16 MiB\n"));
    EXPECT_EQ(std::filesystem::file_size(std::filesystem::path(dir_ / "options.ini")), kAboveTheLimit);
}

TEST_F(InstallRun, ARecordAboveTheLimitStopsBothRunsBeforeAnyChange) {
    ASSERT_EQ(Install(), RunResult::Success) << test::Narrow(log_);
    WriteSized(dir_ / "vt4patch-install.ini", "hd_movies=1\r\n", kAboveTheLimit);
    const test::Snapshot before = test::TakeSnapshot(dir_.path());
    EXPECT_EQ(Install(), RunResult::Failed);
    EXPECT_TRUE(Logged(L"error: vt4patch-install.ini is larger than 16 MiB\n")) << test::Narrow(log_);
    capture_.Clear();
    EXPECT_EQ(RunUninstall(dir_.path(), true), RunResult::Failed);
    EXPECT_NE(capture_.text().find(L"error: vt4patch-install.ini is larger than 16 MiB\n"), std::wstring::npos);
    EXPECT_EQ(test::DiffSnapshots(before, test::TakeSnapshot(dir_.path())), "");
    EXPECT_EQ(ReadRecordSwitch(dir_.path(), "hd_movies"), -1);
}

// Movie keys naming Windows devices, as a damaged or hand-edited record may
// hold them. Updates and the uninstall pass them over and end normally.
TEST_F(InstallRun, RecordedMovieKeysNamingDevicesAreIgnored) {
    const char* const devices[] = {"COM1", "com9.mp4", "AUX", "Nul.mp4", "CON.txt", "LPT1", "PRN.mp4", "intro.mp4."};
    auto addKeys = [&] {
        InstallRecord record = Record();
        for (const char* name : devices) record[std::string("movie.") + name] = std::string(64, 'a');
        test::WriteText(dir_ / "vt4patch-install.ini", InstallRecordText(record));
    };
    ASSERT_EQ(Install(test::WithMovies(true)), RunResult::Success) << test::Narrow(log_);
    for (const bool movies : {true, false}) {
        SCOPED_TRACE(movies);
        addKeys();
        ASSERT_EQ(Install(test::WithMovies(movies)), RunResult::Success) << test::Narrow(log_);
        for (const char* name : devices) EXPECT_FALSE(Record().count(std::string("movie.") + name)) << name;
    }
    addKeys();
    EXPECT_EQ(RunUninstall(dir_.path(), true), RunResult::Success);
    EXPECT_FALSE(test::Exists(dir_ / "vt4patch-install.ini"));
}

// A movie key naming a file under a name the run keeps for its own, as a
// hand-edited record may: the uninstall never takes that file for a movie,
// even when it holds the recorded bytes.
TEST_F(InstallRun, RecordedMovieKeysWithANameThePatchKeepsLeaveThoseFiles) {
    ASSERT_EQ(Install(test::WithMovies(true)), RunResult::Success) << test::Narrow(log_);
    const char* const names[] = {"mine.mp4.VT4PATCH-BACKUP", "mine.mp4.vt4patch-replaced", "vt4patch-journal-undo-1"};
    InstallRecord record = Record();
    auto path = [&](const char* name) { return dir_ / ("vt4patch-hd/" + std::string(name)).c_str(); };
    for (const char* name : names) {
        test::WriteText(path(name), "the player's own file");
        std::string digest;
        ASSERT_TRUE(Sha256File(path(name), digest));
        record[std::string("movie.") + name] = digest;
    }
    test::WriteText(dir_ / "vt4patch-install.ini", InstallRecordText(record));
    EXPECT_EQ(RunUninstall(dir_.path(), true), RunResult::Success);
    for (const char* name : names) EXPECT_TRUE(test::Exists(path(name))) << name;
}

}  // namespace
}  // namespace vt4
