// The uninstall run, on game folders patched by hand the way an install run
// leaves them.
#include "uninstall/uninstall_run.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/digest.h"
#include "core/game_folder.h"
#include "core/install_record.h"
#include "core/paths.h"
#include "core/payload.h"
#include "core/runlog.h"
#include "core/types.h"
#include "gamecfg/hook_config.h"
#include "uninstall/uninstall_remove.h"
#include "tests/support/fault_table.h"
#include "tests/support/test_support.h"
#include "platform/display_path.h"

namespace vt4 {
namespace {

using test::Bytes;
using test::Exists;
using test::LogCapture;
using test::ReadText;
using test::TempDir;
using test::WriteBytes;
using test::WriteText;

std::string Text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

std::string DigestOf(const std::string& bytes) {
    std::string digest;
    EXPECT_TRUE(Sha256Bytes(bytes.data(), bytes.size(), digest));
    return digest;
}

std::string PayloadText(int id) {
    Bytes bytes;
    EXPECT_TRUE(LoadPayload(id, bytes)) << "payload " << id;
    return Text(bytes);
}

std::size_t Count(const std::wstring& text, const std::wstring& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::wstring::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

std::string Upper(std::string text) {
    for (char& ch : text) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return text;
}

void Remove(const std::wstring& path) { std::filesystem::remove(std::filesystem::path(path)); }

// Files of the user's that were in the folder before the patch.
const std::string kUserDinput = "MZ the user's own dinput.dll";
const std::string kUserDdraw = "MZ a ddraw.dll wrapper";
const std::string kUserHookIni = "[hook]\r\nfrom=an earlier hook\r\n";
const std::string kGameShortcut = "L game's own shortcut";
// What the patch and the hook write.
const std::string kHookIni = "[hook]\r\nvt5_controls=1\r\n";
const std::string kPatchedOptions = "[graphics options]\r\nscreenwidth=1920\r\n";
const std::string kWindowedShortcut = "L windowed shortcut";
const std::vector<std::pair<std::string, std::string>> kMovies = {{"intro.mp4", "upscaled intro"},
                                                                  {"briefing.mp4", "upscaled briefing"}};

const wchar_t kPlanHead[] =
    L"Plan:\n"
    L"  - remove dinput.dll (if it matches our hook)\n"
    L"  - remove ddraw.dll (if it matches our hook)\n"
    L"  - remove vt4hook.ini\n"
    L"  - remove Vanteon 4 Hirelings (Windowed).lnk\n";
// Paths show with the system's separator.
const std::wstring kMoviePlanLine =
    platform::DisplayPath(L"  - remove the upscaled movies the patch installed in vt4patch-hd\\\n");
const std::wstring kTexturePlanLine =
    platform::DisplayPath(L"  - remove the upscaled textures (vt4patch-hd-textures\\, vt4patch-hd-normals\\)\n");
const wchar_t kPlanEnd[] = L"  - restore backups\n\n";
const wchar_t kNoRecord[] = L"No install record found; removing known hook files only.\n";

class UninstallTest : public testing::Test {
protected:
    void TearDown() override { test::fault::Reset(); }

    std::wstring At(const std::string& relative) const { return dir_ / relative; }
    std::wstring Header() const { return L"vt4patch 3.0.0 - uninstall\nInstall: " + dir_.path() + L"\n\n"; }

    // The user's files the install finds and backs up.
    void AddUserFiles() {
        WriteText(At("dinput.dll"), kUserDinput);
        WriteText(At("ddraw.dll"), kUserDdraw);
        WriteText(At("vt4hook.ini"), kUserHookIni);
        WriteText(At("Shortcut to VT4Hire.exe.lnk"), kGameShortcut);
    }

    // Moves `name` to its backup the way the install copies it there.
    void BackUp(const std::string& name) {
        if (!Exists(At(name))) return;
        WriteText(At(name + ".vt4patch-backup"), ReadText(At(name)));
        record_["backup." + (name == "Shortcut to VT4Hire.exe.lnk" ? std::string("existing_shortcut") : name)] =
            name + ".vt4patch-backup";
    }

    // Patches the folder by hand: backups, the proxy DLLs, the hook's files, the
    // shortcuts, the movies, the set-aside library, what the hook writes while
    // the game runs, and the install record.
    void PatchByHand() {
        const bool gameShortcut = Exists(At("Shortcut to VT4Hire.exe.lnk"));
        for (const char* name :
             {"options.ini", "dinput.dll", "ddraw.dll", "vt4hook.ini", "Shortcut to VT4Hire.exe.lnk"})
            BackUp(name);

        WriteText(At("options.ini"), kPatchedOptions);
        WriteText(At("dinput.dll"), PayloadText(PayloadDinput));
        WriteText(At("ddraw.dll"), PayloadText(PayloadDdraw));
        WriteText(At("vt4hook.ini"), kHookIni);
        WriteText(At("Vanteon 4 Hirelings (Windowed).lnk"), kWindowedShortcut);
        if (gameShortcut) WriteText(At("Shortcut to VT4Hire.exe.lnk"), kWindowedShortcut);
        if (Exists(At("Assets/Binaries/imagehlp.dll"))) {
            std::filesystem::rename(std::filesystem::path(At("Assets/Binaries/imagehlp.dll")),
                                    std::filesystem::path(At("Assets/Binaries/imagehlp.dll.vt4patch-disabled")));
            record_["aside.imagehlp.dll"] = "Assets\\Binaries\\imagehlp.dll.vt4patch-disabled";
        }
        for (const auto& [name, bytes] : kMovies) {
            WriteText(At("vt4patch-hd/" + name), bytes);
            record_["movie." + name] = DigestOf(bytes);
        }

        WriteText(At("vt4hook-pilots.ini"), "[pilots]\r\n");
        WriteText(At("vt4hook-input.ini"), "[crashed]\r\n");
        WriteText(At("vt4hook-20250309.log"), "log");
        WriteText(At("vt4hook-logs/vt4hook-crash.log"), "log");

        record_["tool_version"] = "3.0.0";
        record_["installed_utc"] = "2025-03-09T17:04:05Z";
        record_["install_path"] = test::Narrow(dir_.path());
        record_["target_sha256"] = SupportedExeDigest;
        record_["file.dinput.dll"] = DigestOf(PayloadText(PayloadDinput));
        record_["file.ddraw.dll"] = DigestOf(PayloadText(PayloadDdraw));
        record_["file.vt4hook.ini"] = DigestOf(kHookIni);
        record_["file.shortcut"] = "Vanteon 4 Hirelings (Windowed).lnk";
        if (gameShortcut) record_["file.existing_shortcut"] = "Shortcut to VT4Hire.exe.lnk";
        record_["hd_movies"] = "1";
        record_["hd_dir_created"] = "1";
        record_["hd_textures"] = "0";
        WriteRecord();
    }

    void WriteRecord() { test::WriteText(At("vt4patch-install.ini"), InstallRecordText(record_)); }

    RunResult Run(bool confirmed = true) {
        LogCapture capture;
        const RunResult result = RunUninstall(dir_.path(), confirmed);
        log_ = capture.text();
        return result;
    }

    TempDir dir_;
    InstallRecord record_;
    std::wstring log_;
};

TEST_F(UninstallTest, PutsTheFolderBackAsItWasBeforeThePatch) {
    test::MakeSampleGame(dir_.path());
    AddUserFiles();
    const test::Snapshot before = test::TakeSnapshot(dir_.path());
    PatchByHand();

    EXPECT_EQ(Run(), RunResult::Success);
    EXPECT_EQ(test::DiffSnapshots(before, test::TakeSnapshot(dir_.path())), "");
    EXPECT_EQ(log_, Header() + kPlanHead + kMoviePlanLine + kPlanEnd + L"Removed 2 upscaled movie(s)\n" +
                        platform::DisplayPath(L"Restored Assets\\Binaries\\imagehlp.dll\n") +
                        L"Restored options.ini\n"
                        L"Restored previous dinput.dll\n"
                        L"Restored previous ddraw.dll\n"
                        L"Restored previous vt4hook.ini\n"
                        L"Restored previous shortcut\n"
                        L"\nUninstall complete.\n");
}

TEST_F(UninstallTest, AFolderWithoutBackupsLosesEveryPatchFile) {
    test::MakeSampleGame(dir_.path());
    Remove(At("options.ini"));  // the install created it
    const test::Snapshot before = test::TakeSnapshot(dir_.path());
    PatchByHand();
    ASSERT_FALSE(Exists(At("options.ini.vt4patch-backup")));

    EXPECT_EQ(Run(), RunResult::Success);
    // Only the options.ini the patch created stays.
    EXPECT_EQ(test::DiffSnapshots(before, test::TakeSnapshot(dir_.path())), "added: options.ini\n");
    EXPECT_EQ(ReadText(At("options.ini")), kPatchedOptions);
    EXPECT_EQ(Count(log_, L"Restored"), 1u);  // the library only
    EXPECT_EQ(Count(log_, L"warning:"), 0u);
}

// Records, with every message the run prints, which of some files exist at
// that moment, so the order of the run's changes can be read back.
class FolderWatch : public RunEvents {
public:
    FolderWatch(const TempDir& dir, std::vector<std::string> paths)
        : dir_(dir), paths_(std::move(paths)), scope_(this) {}
    void Line(const std::wstring& text) override { Note(text); }
    void Error(const std::wstring& text) override { Note(text); }
    bool Ask(const std::wstring&) override { return false; }
    // Which files existed when `message` was printed.
    std::map<std::string, bool> When(const std::wstring& message) const {
        for (const auto& [text, state] : moments_)
            if (text == message) return state;
        ADD_FAILURE() << "not printed: " << test::Narrow(message);
        return {};
    }

private:
    void Note(const std::wstring& text) {
        std::map<std::string, bool> state;
        for (const std::string& path : paths_) state[path] = Exists(dir_ / path);
        moments_.emplace_back(text, state);
    }

    const TempDir& dir_;
    std::vector<std::string> paths_;
    std::vector<std::pair<std::wstring, std::map<std::string, bool>>> moments_;
    RunEventsScope scope_;
};

TEST_F(UninstallTest, RestoresOnlyAfterEveryRemovalAndDeletesTheRecordLast) {
    test::MakeSampleGame(dir_.path());
    AddUserFiles();
    PatchByHand();
    const std::vector<std::string> removed = {"dinput.dll",
                                              "ddraw.dll",
                                              "vt4hook.ini",
                                              "vt4hook-pilots.ini",
                                              "vt4hook-input.ini",
                                              "vt4patch-hd/intro.mp4",
                                              "vt4patch-hd/briefing.mp4",
                                              "vt4patch-hd",
                                              "vt4hook-20250309.log",
                                              "vt4hook-logs",
                                              "Vanteon 4 Hirelings (Windowed).lnk"};
    const std::vector<std::string> backups = {"options.ini.vt4patch-backup", "dinput.dll.vt4patch-backup",
                                              "ddraw.dll.vt4patch-backup", "vt4hook.ini.vt4patch-backup",
                                              "Shortcut to VT4Hire.exe.lnk.vt4patch-backup"};
    std::vector<std::string> watched = removed;
    watched.insert(watched.end(), backups.begin(), backups.end());
    watched.push_back("vt4patch-install.ini");

    FolderWatch watch(dir_, watched);
    ASSERT_EQ(RunUninstall(dir_.path(), true), RunResult::Success);

    // The first restore finds every removal done and every other backup still there.
    auto state = watch.When(L"Restored options.ini\n");
    for (const std::string& path : removed) EXPECT_FALSE(state[path]) << path;
    for (const std::string& path : backups) EXPECT_EQ(state[path], path != "options.ini.vt4patch-backup") << path;
    EXPECT_TRUE(state["vt4patch-install.ini"]);

    // The set-aside library comes back among the removals, before the hook's logs go.
    state = watch.When(platform::DisplayPath(L"Restored Assets\\Binaries\\imagehlp.dll\n"));
    EXPECT_FALSE(state["vt4patch-hd/intro.mp4"]);
    EXPECT_TRUE(state["vt4hook-20250309.log"]);
    EXPECT_TRUE(state["Vanteon 4 Hirelings (Windowed).lnk"]);

    // The record outlives the last restore.
    state = watch.When(L"Restored previous shortcut\n");
    for (const std::string& path : backups) EXPECT_FALSE(state[path]) << path;
    EXPECT_TRUE(state["vt4patch-install.ini"]);
    EXPECT_FALSE(watch.When(L"\nUninstall complete.\n")["vt4patch-install.ini"]);
}

TEST_F(UninstallTest, AProxyDllThatIsNotOursStaysWithItsBackup) {
    using Content = std::optional<std::string>;
    const std::string replaced = "MZ a dinput.dll the user put in later";
    const std::wstring dll = At("dinput.dll");
    const std::wstring backup = At("dinput.dll.vt4patch-backup");
    struct Case {
        const char* name;
        Content dll;
        bool backup;
        Content dllAfter;
        bool backupAfter;
        std::size_t mismatchWarnings;
        bool leftWarning;
        bool restored;
    } const cases[] = {
        {"ours, no backup: removed", PayloadText(PayloadDinput), false, std::nullopt, false, 0, false, false},
        {"ours, backup: the user's DLL comes back", PayloadText(PayloadDinput), true, kUserDinput, false, 0, false,
         true},
        {"gone already, backup: the user's DLL comes back", std::nullopt, true, kUserDinput, false, 0, false, true},
        {"replaced, no backup: stays", replaced, false, replaced, false, 1, false, false},
        {"replaced, backup: both stay", replaced, true, replaced, true, 2, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Remove(dll);
        Remove(backup);
        if (c.dll) WriteText(dll, *c.dll);
        if (c.backup) WriteText(backup, kUserDinput);
        record_ = {{"file.dinput.dll", DigestOf(PayloadText(PayloadDinput))}};
        WriteRecord();

        EXPECT_EQ(Run(), RunResult::Success);
        EXPECT_EQ(Exists(dll) ? std::optional(ReadText(dll)) : std::nullopt, c.dllAfter);
        EXPECT_EQ(Exists(backup), c.backupAfter);
        // The run names the files by the folder it was given.
        const std::wstring named = JoinPath(dir_.path(), L"dinput.dll");
        EXPECT_EQ(Count(log_, L"warning: " + named + L" does not match the installed hook; leaving it\n"),
                  c.mismatchWarnings);
        EXPECT_EQ(
            Count(log_, L"warning: left " + named + L" in place; backup kept as " + named + L".vt4patch-backup\n"),
            c.leftWarning ? 1u : 0u);
        EXPECT_EQ(Count(log_, L"Restored previous dinput.dll\n"), c.restored ? 1u : 0u);
        EXPECT_EQ(Count(log_, L"warning:"), c.mismatchWarnings + (c.leftWarning ? 1 : 0));
        EXPECT_NE(log_.find(L"\nUninstall complete.\n"), std::wstring::npos);
    }
}

TEST_F(UninstallTest, TheRecordedDigestDecidesElseTheEmbeddedDll) {
    using Value = std::optional<std::string>;  // nullopt: the record lacks the key
    const std::string own = PayloadText(PayloadDinput);
    const std::string other = "MZ a build of the hook the record names";
    struct Case {
        const char* name;
        Value recorded;
        std::string file;
        bool removed;
    } const cases[] = {
        {"empty value: the embedded DLL's digest, file matches", std::string(), own, true},
        {"empty value: the embedded DLL's digest, file differs", std::string(), other, false},
        {"no key: the embedded DLL's digest", std::nullopt, own, true},
        {"recorded digest: its file goes", DigestOf(other), other, true},
        {"recorded digest: the embedded DLL is not it", DigestOf(other), own, false},
        {"recorded digest in upper case is another digest", Upper(DigestOf(own)), own, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        record_ = {{"tool_version", "3.0.0"}};
        if (c.recorded) record_["file.dinput.dll"] = *c.recorded;
        WriteRecord();
        WriteText(At("dinput.dll"), c.file);

        EXPECT_EQ(Run(), RunResult::Success);
        EXPECT_EQ(Exists(At("dinput.dll")), !c.removed);
        EXPECT_EQ(Count(log_, L"does not match the installed hook"), c.removed ? 0u : 1u);
    }
}

TEST_F(UninstallTest, WithoutARecordOnlyTheKnownHookFilesGo) {
    PatchByHand();
    Remove(At("vt4patch-install.ini"));
    // Without a record the configuration goes only as the patch writes it.
    WriteText(At("vt4hook.ini"),
              BuildHookConfig(dir_.path(), PayloadText(PayloadHookTemplate), true, false, false).text);

    EXPECT_EQ(Run(), RunResult::Success);
    EXPECT_EQ(log_.find(Header() + kNoRecord + kPlanHead + kPlanEnd), 0u);
    for (const char* gone : {"dinput.dll", "ddraw.dll", "vt4hook.ini", "vt4hook-pilots.ini", "vt4hook-input.ini",
                             "vt4hook-20250309.log", "vt4hook-logs", "Vanteon 4 Hirelings (Windowed).lnk"})
        EXPECT_FALSE(Exists(At(gone))) << gone;
    // Nothing says which movie files are the patch's.
    for (const auto& [name, bytes] : kMovies) EXPECT_EQ(ReadText(At("vt4patch-hd/" + name)), bytes);
    EXPECT_EQ(Count(log_, L"Removed"), 0u);
}

TEST_F(UninstallTest, HookLogsGoFromBothPlacesAndTheirFolderWhenEmpty) {
    const std::vector<std::string> logs = {"vt4hook-1.log", "VT4HOOK-Crash.LOG", "vt4hook-.log",
                                           "vt4hook-logs/vt4hook-1.log", "vt4hook-logs/vt4hook-2.log"};
    const std::vector<std::string> others = {"vt4hook.log", "vt4hook-1.txt", "my-vt4hook-1.log",
                                             "vt4hook-dir.log/inside.txt"};
    struct Case {
        const char* name;
        std::vector<std::string> extra;  // more files inside vt4hook-logs
        bool folderStays;
    } const cases[] = {
        {"only logs: the folder goes", {}, false},
        {"another file keeps the folder", {"vt4hook-logs/notes.txt"}, true},
        {"a subfolder keeps the folder", {"vt4hook-logs/old/vt4hook-3.log"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        for (const auto& files : {logs, others, c.extra})
            for (const std::string& file : files) WriteText(dir / file, "x");

        LogCapture capture;
        EXPECT_EQ(RunUninstall(dir.path(), true), RunResult::Success);
        for (const std::string& file : logs) EXPECT_FALSE(Exists(dir / file)) << file;
        for (const std::string& file : others) EXPECT_TRUE(Exists(dir / file)) << file;
        for (const std::string& file : c.extra) EXPECT_TRUE(Exists(dir / file)) << file;
        EXPECT_EQ(Exists(dir / "vt4hook-logs"), c.folderStays);
    }
}

// A game folder copied from a disc may spell the hook's folder otherwise.
TEST_F(UninstallTest, HookLogsGoFromTheirFolderSpelledInAnotherLetterCase) {
    WriteText(At("VT4Hook-Logs/vt4hook-1.log"), "x");
    EXPECT_EQ(Run(), RunResult::Success);
    EXPECT_FALSE(Exists(At("VT4Hook-Logs/vt4hook-1.log")));
    EXPECT_FALSE(Exists(At("VT4Hook-Logs")));
}

// The movie line follows the record; the texture line follows the texture list.
TEST_F(UninstallTest, PlanNamesTheMoviesWhenRecordedAndTheTexturesWhenListed) {
    struct Case {
        const char* name;
        std::optional<std::string> hdMovies;
        bool textureList;
        std::wstring plan;
    } const cases[] = {
        {"movies on, texture list", "1", true, std::wstring(kPlanHead) + kMoviePlanLine + kTexturePlanLine + kPlanEnd},
        {"movies off, no texture list", "0", false, std::wstring(kPlanHead) + kPlanEnd},
        {"movies on, no texture list", "1", false, std::wstring(kPlanHead) + kMoviePlanLine + kPlanEnd},
        {"no movie key, texture list", std::nullopt, true, std::wstring(kPlanHead) + kTexturePlanLine + kPlanEnd},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        InstallRecord record = {{"tool_version", "3.0.0"}};
        if (c.hdMovies) record["hd_movies"] = *c.hdMovies;
        test::WriteText(dir / "vt4patch-install.ini", InstallRecordText(record));
        if (c.textureList) WriteText(dir / "vt4patch-textures.txt", "# list\r\n");

        LogCapture capture;
        EXPECT_EQ(RunUninstall(dir.path(), true), RunResult::Success);
        EXPECT_EQ(capture.text(), L"vt4patch 3.0.0 - uninstall\nInstall: " + dir.path() + L"\n\n" + c.plan +
                                      L"\nUninstall complete.\n");
    }
}

TEST_F(UninstallTest, ASecondUninstallFindsNothingAndSucceeds) {
    test::MakeSampleGame(dir_.path());
    WriteText(At("Shortcut to VT4Hire.exe.lnk"), kGameShortcut);
    PatchByHand();
    ASSERT_EQ(Run(), RunResult::Success);
    const test::Snapshot after = test::TakeSnapshot(dir_.path());

    EXPECT_EQ(Run(), RunResult::Success);
    EXPECT_EQ(test::DiffSnapshots(after, test::TakeSnapshot(dir_.path())), "");
    EXPECT_EQ(log_, Header() + kNoRecord + kPlanHead + kPlanEnd + L"\nUninstall complete.\n");
}

TEST_F(UninstallTest, OptionsIniThatCannotBeRestoredKeepsItsBackup) {
    WriteText(At("options.ini"), kPatchedOptions);
    WriteText(At("options.ini.vt4patch-backup"), "[graphics options]\r\nscreenwidth=800\r\n");
    test::fault::FailPath(L"\\options.ini");

    EXPECT_EQ(Run(), RunResult::Success);
    EXPECT_EQ(ReadText(At("options.ini")), kPatchedOptions);
    EXPECT_TRUE(Exists(At("options.ini.vt4patch-backup")));
    EXPECT_EQ(Count(log_, L"warning: could not restore options.ini\n"), 1u);
    EXPECT_EQ(Count(log_, L"Restored options.ini"), 0u);
    EXPECT_NE(log_.find(L"\nUninstall complete.\n"), std::wstring::npos);
}

class ConfirmedUninstall : public UninstallTest {
protected:
    void Answer(const std::string& input) {
        WriteText(answers_ / "answer.txt", input);
        ASSERT_NE(std::freopen(test::Narrow(answers_ / "answer.txt").c_str(), "r", stdin), nullptr);
    }
    void TearDown() override {
        WriteText(answers_ / "empty.txt", "");
        std::freopen(test::Narrow(answers_ / "empty.txt").c_str(), "r", stdin);
        UninstallTest::TearDown();
    }
    TempDir answers_;
};

TEST_F(ConfirmedUninstall, OnlyAYesAnswerRemovesThePatch) {
    const struct {
        const char* input;
        bool yes;
    } cases[] = {{"n\n", false}, {"\n", false}, {"", false}, {"y\n", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        TempDir dir;
        WriteText(dir / "dinput.dll", PayloadText(PayloadDinput));
        WriteText(dir / "Vanteon 4 Hirelings (Windowed).lnk", kWindowedShortcut);
        test::WriteText(dir / "vt4patch-install.ini", InstallRecordText({{"tool_version", "3.0.0"}}));
        const test::Snapshot before = test::TakeSnapshot(dir.path());
        Answer(c.input);

        LogCapture capture;
        const RunResult result = RunUninstall(dir.path(), false);
        const std::wstring log = capture.text();
        const std::wstring asked = L"vt4patch 3.0.0 - uninstall\nInstall: " + dir.path() + L"\n\n" + kPlanHead +
                                   kPlanEnd + L"Remove the patch? [y/N] ";
        EXPECT_EQ(log.find(asked), 0u);
        if (c.yes) {
            EXPECT_EQ(result, RunResult::Success);
            EXPECT_EQ(log, asked + L"\nUninstall complete.\n");
            EXPECT_EQ(test::TakeSnapshot(dir.path()).size(), 0u);
        } else {
            EXPECT_EQ(result, RunResult::GameRunning);
            EXPECT_EQ(log, asked + L"Aborted.\n");
            EXPECT_EQ(test::DiffSnapshots(before, test::TakeSnapshot(dir.path())), "");
        }
    }
}

TEST_F(UninstallTest, AnAllocationFailureFailsTheRunAndASecondRunFinishes) {
    AddUserFiles();
    PatchByHand();
    for (long n : {1L, 4L, 9L}) {
        SCOPED_TRACE(n);
        test::fault::ThrowNth(n);
        EXPECT_EQ(Run(), RunResult::Failed);
        test::fault::Reset();
        EXPECT_NE(log_.find(L"error: not enough memory\n"), std::wstring::npos) << test::Narrow(log_);
        EXPECT_EQ(log_.find(L"Uninstall complete."), std::wstring::npos);
    }
    EXPECT_EQ(Run(), RunResult::Success);
    EXPECT_EQ(ReadText(At("dinput.dll")), kUserDinput);
    EXPECT_EQ(ReadText(At("vt4hook.ini")), kUserHookIni);
    EXPECT_FALSE(Exists(At("vt4patch-install.ini")));
}

TEST_F(UninstallTest, NoGameFolderMeansNothingToDo) {
    WriteText(At("a-file"), "x");
    for (const std::wstring& folder : {At("no-such-folder"), At("a-file")}) {
        LogCapture capture;
        EXPECT_EQ(RunUninstall(folder, true), RunResult::Failed);
        EXPECT_EQ(capture.text(),
                  L"vt4patch 3.0.0 - uninstall\nInstall: " + folder + L"\n\nerror: install directory not found\n");
    }
    EXPECT_FALSE(Exists(At("no-such-folder")));
}

TEST(RemoveIfOurHook, DeletesOnlyAMatchingFile) {
    TempDir dir;
    GameFolder folder;
    ASSERT_TRUE(folder.Open(dir.path(), nullptr));
    const std::wstring path = dir / "ddraw.dll";
    const std::wstring named = folder.FullPath(L"ddraw.dll");
    const std::string ours = "MZ our hook";
    const std::string digest = DigestOf(ours);
    struct Case {
        const char* name;
        std::optional<std::string> file;
        std::string expected;
        bool result;
        bool stays;
        bool warned;
    } const cases[] = {
        {"missing", std::nullopt, digest, true, false, false},
        {"matching", ours, digest, true, false, false},
        {"different bytes", "MZ someone else's", digest, false, true, true},
        {"expected digest one character short", ours, digest.substr(0, 63), false, true, true},
        {"expected digest with a trailing blank", ours, digest + " ", false, true, true},
        {"no expected digest: removed unseen", "MZ someone else's", std::string(), true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Remove(path);
        if (c.file) WriteText(path, *c.file);
        LogCapture capture;
        EXPECT_EQ(RemoveIfOurHook(folder, L"ddraw.dll", c.expected), c.result);
        EXPECT_EQ(Exists(path), c.stays);
        EXPECT_EQ(capture.text(),
                  c.warned ? L"warning: " + named + L" does not match the installed hook; leaving it\n" : L"");
    }
}

TEST(RemoveIfOurHook, LeavesADirectoryAndAFileThatCannotBeDeleted) {
    TempDir dir;
    GameFolder folder;
    ASSERT_TRUE(folder.Open(dir.path(), nullptr));
    WriteText(dir / "dinput.dll/inside.txt", "x");
    EXPECT_TRUE(RemoveIfOurHook(folder, L"dinput.dll", std::string()));  // not a file: nothing to remove
    EXPECT_TRUE(Exists(dir / "dinput.dll/inside.txt"));

    const std::wstring file = dir / "ddraw.dll";
    WriteText(file, "MZ our hook");
    test::fault::FailPath(L"ddraw.dll");
    LogCapture capture;
    EXPECT_FALSE(RemoveIfOurHook(folder, L"ddraw.dll", DigestOf("MZ our hook")));
    test::fault::Reset();
    EXPECT_TRUE(Exists(file));
    EXPECT_EQ(capture.text(), L"");  // a failed deletion is silent
}

}  // namespace
}  // namespace vt4
