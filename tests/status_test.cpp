// The status check on sample game folders: a fresh install is as recorded;
// changed, replaced and deleted files are named; the check changes nothing.
#include "status/status_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/install_record.h"
#include "core/run_journal.h"
#include "gamecfg/wine_overrides_user_reg.h"
#include "gamecfg/override_state.h"
#include "gamecfg/virtual_store.h"
#include "platform/display_path.h"
#include "platform/registry.h"
#include "platform/wine.h"
#include "uninstall/uninstall_run.h"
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

// Two lines name files in the texture folders, one with backslashes and one with slashes. The last
// two lead out of those folders, one by climbing with .. and one by an absolute path, and must not
// show up as files of the patch.
const std::string kTextureList =
    "# Vanteon 4 Hirelings Modernization Patch: upscaled textures from bundle 0123456789abcdef0123456789abcdef; "
    "uninstall removes these files\r\n"
    "vt4patch-hd-textures\\mech\\hull.dds\r\n"
    "vt4patch-hd-normals/mech/hull_n.dds\r\n"
    "vt4patch-hd-textures\\..\\VT4Hire.exe\r\n"
    "C:\\Windows\\win.ini\r\n";

// Sample game in a temporary folder, with the log captured for the whole test. Check copies the
// text of its run into log_, and Logged searches that copy, so Logged speaks only of the latest
// Check.
class Status : public testing::Test {
protected:
    void SetUp() override { test::MakeSampleGame(dir_.path()); }

    StatusResult Check(bool verbose = false) {
        // The capture also holds what Install or an earlier Check logged; without clearing it, an
        // old line could satisfy or break an expectation about this run.
        capture_.Clear();
        StatusOptions options;
        options.verbose = verbose;
        const StatusResult r = RunStatus(dir_.path(), options);
        log_ = capture_.text();
        return r;
    }
    // File names show with the system's separator.
    bool Logged(const std::wstring& text) const { return log_.find(platform::DisplayPath(text)) != std::wstring::npos; }
    void Install() { ASSERT_EQ(RunInstall(dir_.path(), test::WithMovies(true), test::Unasked()), RunResult::Success); }
    // Writes the list and its two files but leaves the install record alone. That is why the fresh
    // install test sees the textures among the files while the components line names only the
    // movies.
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
    // Only problems are listed: there are none.
    EXPECT_FALSE(Logged(L"Files:")) << Narrow(log_);
    // The ok marker belongs to single file lines, so its absence shows that files in order are
    // left out of the short report.
    EXPECT_FALSE(Logged(L"  ok  "));
    EXPECT_TRUE(Logged(L"\nAll "));

    EXPECT_EQ(Check(true), StatusResult::AsRecorded) << Narrow(log_);
    EXPECT_TRUE(Logged(L"vt4patch 3.0.0 - status\nInstall: " + dir_.path() + L"\n\n"));
    EXPECT_TRUE(Logged(L"\nRelease: 3.1c, supported\nPatch: installed, version 3.0.0, "));
    // The expected text is one unbroken piece, so it fixes the order of the files as well: an
    // extra or moved entry between these lines fails the test.
    EXPECT_TRUE(
        Logged(L"Components: upscaled movies\n\nFiles:\n  ok       dinput.dll\n  ok       ddraw.dll\n"
               L"  ok       vt4hook.ini\n  ok       Vanteon 4 Hirelings (Windowed).lnk\n"
               L"  ok       Assets\\Binaries\\imagehlp.dll.vt4patch-disabled\n"
               L"  ok       options.ini.vt4patch-backup\n"));
    const std::vector<MovieEntry> movies = LoadMovieList();
    ASSERT_FALSE(movies.empty());
    EXPECT_TRUE(Logged(L"  ok       vt4patch-hd\\" + Utf8ToWide(movies[0].fileName) + L"\n"));
    EXPECT_TRUE(
        Logged(L"  ok       vt4patch-textures.txt\n  ok       vt4patch-hd-textures\\mech\\hull.dds\n"
               L"  ok       vt4patch-hd-normals\\mech\\hull_n.dds\n\nAll "));
    // Lines of the list that lead out of the texture folders are not files of the patch.
    EXPECT_FALSE(Logged(L"VT4Hire.exe\n")) << Narrow(log_);
    EXPECT_FALSE(Logged(L"win.ini"));
}

// Two files are overwritten and two are deleted, in different groups (movies, textures, DLLs, the
// options backup), so the summary has to begin with 4.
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
    // Taken after the damage and before the check, so that a difference can only come from the
    // check itself.
    const test::Snapshot before = test::TakeSnapshot(dir_.path());

    EXPECT_EQ(Check(), StatusResult::ChangedOrMissing);
    EXPECT_TRUE(Logged(L"  changed  ddraw.dll\n")) << Narrow(log_);
    EXPECT_TRUE(Logged(L"  changed  " + movie + L"\n"));
    EXPECT_TRUE(Logged(L"  missing  vt4patch-hd-normals\\mech\\hull_n.dds\n"));
    EXPECT_TRUE(Logged(L"  missing  options.ini.vt4patch-backup\n"));
    EXPECT_FALSE(Logged(L"  ok  ")) << "only the files with a problem are listed";
    EXPECT_TRUE(Logged(L"\n4 of "));
    EXPECT_EQ(test::DiffSnapshots(before, test::TakeSnapshot(dir_.path())), "");

    EXPECT_EQ(Check(true), StatusResult::ChangedOrMissing);
    // The verbose list keeps the order of a sound install and puts the problem in its place:
    // dinput.dll is still ok, ddraw.dll after it is changed.
    EXPECT_TRUE(Logged(L"Files:\n  ok       dinput.dll\n  changed  ddraw.dll\n")) << Narrow(log_);
}

TEST_F(Status, TexturesRecordedWithoutTheirListShowTheListMissing) {
    Install();
    InstallRecord record;
    ASSERT_TRUE(ReadInstallRecord(dir_ / "vt4patch-install.ini", record));
    // Only the record says that there are textures. This is enough to name the component, and it
    // makes the list file expected although nothing on disk points to it.
    record["hd_textures"] = "1";
    test::WriteText(dir_ / "vt4patch-install.ini", InstallRecordText(record));
    EXPECT_EQ(Check(), StatusResult::ChangedOrMissing);
    EXPECT_TRUE(Logged(L"Components: upscaled movies, upscaled textures\n"));
    EXPECT_TRUE(Logged(L"  missing  vt4patch-textures.txt\n")) << Narrow(log_);
}

// Having no patch is not a problem in itself: there is nothing to compare, so the result is
// AsRecorded and no file section is printed.
TEST_F(Status, AFolderWithoutThePatchIsAsRecorded) {
    EXPECT_EQ(Check(), StatusResult::AsRecorded);
    EXPECT_TRUE(Logged(L"Release: 3.1c, supported\nPatch: not installed\n"));
    EXPECT_FALSE(Logged(L"Files:"));
}

// Another release is not the supported one (2); a folder without the game
// fails as the install and uninstall runs fail there (1).
TEST_F(Status, AnotherReleaseIsNotSupportedAndNoGameFails) {
    // The patch goes on while the release is still the supported one; replacing the program
    // afterwards gives a folder with a sound patch on a foreign build.
    Install();
    WriteText(dir_ / "VT4Hire.exe", "another build");
    EXPECT_EQ(Check(), StatusResult::NotSupported);
    EXPECT_TRUE(Logged(L"error: unsupported VT4Hire.exe build\n"));
    // The patch on it is still described.
    EXPECT_TRUE(Logged(L"Release: not the supported release 3.1c\nPatch: installed"));

    std::filesystem::remove(std::filesystem::path(dir_ / "VT4Hire.exe"));
    EXPECT_EQ(static_cast<int>(Check()), 1);
    EXPECT_TRUE(Logged(L"error: VT4Hire.exe not found in the install directory\n"));
    // Called directly, since Check is bound to the fixture's folder.
    EXPECT_EQ(static_cast<int>(RunStatus(dir_ / "no-such-folder")), 1);
}

// A run cut short leaves its journal: the folder is between two states,
// whatever the record says, and a damaged journal stops every run.
TEST_F(Status, ARunCutShortIsReported) {
    enum class Noted { NewFile, VirtualStoreCopy, Damaged };
    // Stops just before the journal's name, so the rest of the message is not checked here. The
    // damaged case likewise starts after the name, at the comma.
    const wchar_t* const pending = L"error: a run was cut short here (its journal ";
    struct Case {
        const char* name;
        Noted noted;
        const wchar_t* line;
        const wchar_t* reported;
    } const cases[] = {
        {"pending", Noted::NewFile, pending, L"pending"},
        // The kinds of every step that notes its own changes are read as the
        // recovery reads them, the VirtualStore copy of options.ini too.
        {"pending, the VirtualStore copy noted", Noted::VirtualStoreCopy, pending, L"pending"},
        {"damaged", Noted::Damaged,
         L", the journal of an interrupted run, is damaged or cannot be read; every install and "
         L"uninstall stops until the game folder is put right by hand and the journal deleted\n",
         L"damaged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a game without an install, hence the expected "Patch: not
        // installed" in all three.
        test::MakeSampleGame(dir_.path());
        if (c.noted == Noted::Damaged) {
            WriteText(dir_ / "vt4patch-journal.txt", "vt4patch journal 1\nnew\tdinput.dll\t0123456789abcdef\n");
        } else {
            // As an install killed after it noted its first change.
            RunJournal journal;
            ASSERT_TRUE(journal.Begin(dir_.path()));
            // The change is only noted and never made, as when a run dies between the note and the
            // step.
            ASSERT_TRUE(c.noted == Noted::NewFile
                            ? journal.NoteNew(dir_ / "dinput.dll")
                            : journal.NoteOther(JournalVirtualStoreOptions, {"vt4patch-journal-undo-1"}));
            // Gives up the journal object but leaves its file in the folder, which is what the
            // status run has to find.
            journal.Abandon();
        }
        const test::Snapshot before = test::TakeSnapshot(dir_.path());
        StatusReport report;
        capture_.Clear();
        // Check passes no report, so this test calls RunStatus itself and does the clearing and
        // copying of the log by hand.
        EXPECT_EQ(RunStatus(dir_.path(), StatusOptions{}, &report), StatusResult::ChangedOrMissing);
        log_ = capture_.text();
        // Compares the characters; EXPECT_EQ would compare the two addresses.
        EXPECT_STREQ(report.interruptedRun, c.reported);
        EXPECT_TRUE(Logged(c.line)) << Narrow(log_);
        EXPECT_TRUE(Logged(L"Patch: not installed\n"));
        EXPECT_EQ(test::DiffSnapshots(before, test::TakeSnapshot(dir_.path())), "");
        // The next case has to start without a journal, or it would report this one's.
        std::filesystem::remove(std::filesystem::path(dir_ / "vt4patch-journal.txt"));
    }
}

// ---- The Wine DLL overrides -----------------------------------------------------------
// Natively the game folder lies in a prefix and the overrides are in its
// user.reg; the Windows build under Wine keeps them in the registry.

class StatusOverrides : public testing::Test {
protected:
    void SetUp() override {
        // The prefix and its user.reg have to exist before the install below, which adds the
        // overrides to that file. It starts with the header lines only.
        if (!platform::RunningUnderWine()) {
            std::filesystem::create_directories(std::filesystem::path(dir_ / "pfx/drive_c/Games"));
            std::filesystem::create_directories(std::filesystem::path(dir_ / "pfx/dosdevices"));
            WriteText(UserReg(), "WINE REGISTRY Version 2\n\n#arch=win64\n");
        }
        test::MakeSampleGame(Game());
        // Keeps the install's output off the console and ends with SetUp, before Check sets up its
        // own capture.
        LogCapture quiet;
        ASSERT_EQ(RunInstall(Game(), Components{}, test::Unasked()), RunResult::Success);
    }
    void TearDown() override {
        LogCapture quiet;
        // Under Wine the overrides lie in the user's registry, which outlives the temporary
        // folder, so they have to be taken out by an uninstall.
        RunUninstall(Game(), true);
    }
    std::wstring Game() const { return dir_ / "pfx/drive_c/Games/VT4"; }
    std::wstring UserReg() const { return dir_ / "pfx/user.reg"; }

    // Sets one override's mode, or removes it when `mode` is null.
    void SetMode(const char* dll, const char* mode) {
        if (platform::RunningUnderWine()) {
            if (!mode) {
                ASSERT_TRUE(platform::DeleteUserRegistryValue(WineOverridesKeyW, Utf8ToWide(dll)));
                return;
            }
            platform::RegistryValue value;
            value.type = platform::kRegistryString;
            // Registry strings are UTF-16 little-endian with a closing zero, so each character
            // gets a zero byte after it: "b" becomes 62 00 00 00 in hex. This holds for ASCII
            // modes only.
            for (const char c : std::string(mode) + '\0')
                value.data.insert(value.data.end(), {static_cast<unsigned char>(c), 0});
            ASSERT_TRUE(platform::WriteUserRegistryValue(WineOverridesKeyW, Utf8ToWide(dll), value));
            return;
        }
        std::string text = test::ReadText(UserReg());
        // Looks for the line exactly as the install writes it, so natively this works only on an
        // override still in its installed mode. For ddraw and builtin the line turns into
        // "ddraw"="builtin"; with a null mode it goes together with its newline.
        const std::string line = "\"" + std::string(dll) + "\"=\"native,builtin\"\n";
        const std::size_t at = text.find(line);
        ASSERT_NE(at, std::string::npos) << text;
        text.replace(at, line.size(), mode ? "\"" + std::string(dll) + "\"=\"" + mode + "\"\n" : std::string());
        WriteText(UserReg(), text);
    }
    StatusResult Check() {
        LogCapture capture;
        const StatusResult result = RunStatus(Game(), StatusOptions{});
        log_ = Narrow(capture.text());
        return result;
    }
    bool Logged(const std::string& text) const { return log_.find(text) != std::string::npos; }

    TempDir dir_;
    std::string log_;
};

TEST_F(StatusOverrides, SetAsInstalledIsAsRecorded) {
    EXPECT_EQ(Check(), StatusResult::AsRecorded) << log_;
    EXPECT_TRUE(Logged("Wine DLL overrides: set (")) << log_;
}

// Both "builtin" and "b,n", the short form of builtin,native, make Wine try its own DLL first, so
// the patch's file would not be loaded. The report repeats the mode as it is stored.
TEST_F(StatusOverrides, MissingOrBuiltinOverridesAreProblems) {
    struct Case {
        const char* dll;
        const char* mode;
        const char* line;
    } const cases[] = {
        {"dinput", nullptr, "  missing  dinput\n"},
        {"ddraw", "builtin", "  builtin  ddraw=builtin\n"},
        {"ddraw", "b,n", "  builtin  ddraw=b,n\n"},
    };
    // Natively the whole file is kept, because SetMode finds only lines in the installed mode and
    // could not turn a changed or removed one back.
    const std::string installed = platform::RunningUnderWine() ? std::string() : test::ReadText(UserReg());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        SetMode(c.dll, c.mode);
        EXPECT_EQ(Check(), StatusResult::ChangedOrMissing) << log_;
        EXPECT_TRUE(Logged("\nWine DLL overrides for VT4Hire.exe (")) << log_;
        EXPECT_TRUE(Logged(c.line)) << log_;
        EXPECT_TRUE(Logged("The game loads Wine's own dinput.dll and ddraw.dll, not the patch's."));
        // Only the problem is listed.
        EXPECT_FALSE(Logged("  ok  ")) << log_;
        // Put back as installed for the next case.
        if (platform::RunningUnderWine()) SetMode(c.dll, "native,builtin");
        else WriteText(UserReg(), installed);
        // Shows that the restore worked, so a failure in the next case is that case's own.
        EXPECT_EQ(Check(), StatusResult::AsRecorded) << log_;
    }
}

TEST(OverridesInUserReg, ReadsTheKeysValuesOnly) {
    // Only the key under AppDefaults for vt4hire.exe counts, whatever its letter case. The general
    // DllOverrides key before it and the Direct3D key after it hold "native" for ddraw, which
    // would show if either were read.
    const std::string text =
        "WINE REGISTRY Version 2\r\n"
        "[Software\\\\Wine\\\\DllOverrides] 1\r\n"
        "\"ddraw\"=\"native\"\r\n"
        "[software\\\\wine\\\\appdefaults\\\\vt4hire.exe\\\\dlloverrides] 2\r\n"
        "#time=1\r\n"
        "\"DInput\"=\" n , b\"\r\n"
        "\"ddraw\"=\"builtin,native\"\r\n"
        "[Software\\\\Wine\\\\Direct3D] 3\r\n"
        "\"ddraw\"=\"native\"\r\n";
    const std::vector<WineOverrideValue> values = WineOverridesInUserReg(text);
    ASSERT_EQ(values.size(), 2u);
    // ddraw comes first in the result although DInput stands first in the text, and the names come
    // back in lower case.
    EXPECT_EQ(values[0].dll, "ddraw");
    EXPECT_TRUE(values[0].present);
    EXPECT_EQ(values[0].mode, "builtin,native");
    EXPECT_FALSE(values[0].loadsNative);
    EXPECT_EQ(values[1].dll, "dinput");
    EXPECT_EQ(values[1].mode, " n , b");
    // The mode is handed back with its spaces, but they do not count when it is judged: " n , b"
    // begins with n, so native comes first.
    EXPECT_TRUE(values[1].loadsNative);
    // A DLL without a value still has its entry, marked as not present, so indexing the result is
    // valid here.
    EXPECT_FALSE(WineOverridesInUserReg("[Software\\\\Wine\\\\DllOverrides]\n\"ddraw\"=\"native\"\n")[0].present);
}

}  // namespace
}  // namespace vt4
