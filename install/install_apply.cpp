// The apply phase of an install run: every change to the game folder, in a
// fixed order, recorded in the journal so that a failure can be rolled back.
#include "install/install_apply.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/digest.h"
#include "core/install_record.h"
#include "core/paths.h"
#include "core/runlog.h"
#include "core/text.h"
#include "gamecfg/imagehlp.h"
#include "gamecfg/options_ini.h"
#include "gamecfg/shortcut.h"
#include "gamecfg/virtual_store.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/display_path.h"
#include "platform/whole_files.h"
#include "core/game_folder.h"
#include "run/run_changes.h"
#include "platform/wine.h"

namespace vt4 {
namespace {

RunResult Fail(RunChanges& changes) {
    changes.RollBack();
    return RunResult::Failed;
}

// Each backup is a new file of the game folder beside the file; an older
// backup in its way is moved to its free numbered name first.
bool MakeBackups(const GameFolder& folder, const InstallPlan& plan) {
    for (const PlannedFile* file : {&plan.options, &plan.dinput, &plan.ddraw, &plan.hookIni}) {
        if (!file->backup) continue;
        const std::wstring backup = file->name + BackupSuffix;
        // The plan names the older backup's free name in the game folder.
        const std::wstring older = file->olderBackup.substr(file->olderBackup.find_last_of(L"\\/") + 1);
        if (!file->olderBackup.empty() && !folder.Move(backup, older, false) && folder.IsFile(backup)) {
            LogError(L"error: could not back up %ls\n", file->name.c_str());
            return false;
        }
        if (!folder.CopyNew(file->name, backup)) {
            LogError(L"error: could not back up %ls\n", file->name.c_str());
            return false;
        }
    }
    return true;
}

// The file holds exactly these bytes already.
bool HoldsBytes(const std::wstring& path, const void* data, std::size_t size) {
    platform::Bytes bytes;
    return IsFile(path) && platform::ReadWholeFile(path, bytes, size) && bytes.size() == size &&
           (size == 0 || std::memcmp(bytes.data(), data, size) == 0);
}

// Writes one hook file through its temporary name, its earlier bytes kept for
// the rollback; `digest` is that of `data`. A file that holds these bytes
// already (an update's) is left as it is: nothing to write, nothing to undo.
bool InstallHookFile(const GameFolder& folder, const std::wstring& name, const void* data, std::size_t size,
                     const std::string& digest) {
    if (HoldsBytes(folder.FullPath(name), data, size)) return true;
    if (!folder.Replace(name, data, size, digest)) {
        LogError(L"error: could not install %ls\n", name.c_str());
        return false;
    }
    return true;
}

void MakeShortcuts(const GameFolder& folder, const std::wstring& winePrefix, InstallRecord& record) {
    std::wstring error;
    if (CreateWindowedShortcut(folder, WindowedShortcutName, error, winePrefix)) {
        record[record_key::FileShortcut] = WideToUtf8(WindowedShortcutName);
    } else {
        LogError(L"warning: %ls\n", error.c_str());
    }

    if (!folder.IsFile(ExistingShortcutName)) return;
    const std::wstring backup = std::wstring(ExistingShortcutName) + BackupSuffix;
    if (!folder.IsFile(backup) && !folder.CopyNew(ExistingShortcutName, backup)) {
        LogError(L"warning: could not back up the existing shortcut; leaving it unchanged\n");
        return;
    }
    record[record_key::BackupExistingShortcut] = WideToUtf8(ExistingShortcutName) + WideToUtf8(BackupSuffix);
    error.clear();
    if (CreateWindowedShortcut(folder, ExistingShortcutName, error, winePrefix)) {
        record[record_key::FileExistingShortcut] = WideToUtf8(ExistingShortcutName);
    } else {
        LogError(L"warning: could not update the existing shortcut: %ls\n", error.c_str());
    }
}

void SetLibraryAside(const GameFolder& folder, InstallRecord& record) {
    bool movedNow = false;
    const bool aside = SetAsideImagehlp(folder, movedNow);
    if (movedNow) LogPrint(L"Set aside %ls (restored on uninstall)\n", platform::DisplayPath(ImagehlpPath).c_str());
    if (aside) record[record_key::AsideImagehlp] = WideToUtf8(ImagehlpAsidePath);
    else if (folder.IsFile(ImagehlpPath))
        LogError(L"warning: could not set aside %ls\n", platform::DisplayPath(ImagehlpPath).c_str());
}

std::string UtcStamp() {
    const platform::UtcTime t = platform::UtcNow();
    char text[32];
    std::snprintf(text, sizeof text, "%04u-%02u-%02uT%02u:%02u:%02uZ", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    return text;
}

// How to start the patched game, the way it is started on this machine.
void PrintClosingLines(const std::wstring& gameDir, const InstallPlan& plan, const InstallRecord& record) {
    const bool inUserReg = plan.wineOverrides.where == WineOverridesPlan::Where::UserReg;
    const auto set = record.find(record_key::WineOverrides);
    if (inUserReg && set != record.end() && set->second == WineOverridesSet) {
        if (plan.launcher == L"Steam")
            LogPrint(L"\nStart the game from Steam: the DLL overrides are set in its Proton prefix.\n");
        else if (!plan.launcher.empty())
            LogPrint(L"\nStart the game from %ls: the DLL overrides are set in its Wine prefix.\n",
                     plan.launcher.c_str());
        else
            LogPrint(L"\nStart the game with Wine:\n  cd %ls && WINEPREFIX=%ls wine VT4Hire.exe -window\n",
                     platform::QuoteForShell(platform::DisplayPath(gameDir)).c_str(),
                     platform::QuoteForShell(plan.wineOverrides.prefix).c_str());
        return;
    }
    // Under Wine a folder outside every prefix, or a prefix whose overrides
    // could not be set, has no overrides to load the patch's DLLs: the game
    // needs them on its command line instead.
    if ((plan.wineOverrides.where == WineOverridesPlan::Where::Nowhere || inUserReg) &&
        platform::WindowsProgramsRunUnderWine())
        LogPrint(
            L"\nThe overrides are not set in a Wine prefix; start the game with them:\n"
            L"  Steam launch options:  WINEDLLOVERRIDES=\"dinput,ddraw=n,b\" %%command%%\n"
            L"  Wine:                  WINEDLLOVERRIDES=\"dinput,ddraw=n,b\" wine VT4Hire.exe -window\n");
    else LogPrint(L"\nLaunch with the new shortcut, or:\n  VT4Hire.exe -window\n");
}

RunResult ApplySteps(GameFolder& folder, const HookPayload& payload, const InstallPlan& plan, RunChanges& changes) {
    const std::wstring& gameDir = folder.Path();
    if (!MakeBackups(folder, plan)) {
        // Only backups exist so far, and they stay.
        changes.Discard();
        return RunResult::Failed;
    }

    if (!plan.updateMode) {
        std::wstring error;
        if (!UpdateOptionsIni(folder, false, error)) {
            LogError(L"error: %ls\n", error.c_str());
            return Fail(changes);
        }
    }

    if (!InstallHookFile(folder, DinputName, payload.dinput.data(), payload.dinput.size(), plan.dinputDigest) ||
        !InstallHookFile(folder, DdrawName, payload.ddraw.data(), payload.ddraw.size(), plan.ddrawDigest) ||
        !InstallHookFile(folder, HookIniName, plan.hook.text.data(), plan.hook.text.size(), plan.hookDigest))
        return Fail(changes);

    InstallRecord record;
    if (!ApplyVirtualStoreOptions(gameDir, plan.updateMode, changes, record)) return Fail(changes);
    if (!ApplyMovies(folder, plan.movies, plan.moviesOn, plan.previous, record)) return Fail(changes);
    if (!ApplyTextures(folder, plan.textures, changes)) return Fail(changes);

    MakeShortcuts(folder, plan.winePrefix, record);
    SetLibraryAside(folder, record);
    SetWineOverrides(plan.wineOverrides, plan.previous, folder, record);
    if (plan.wineOverrides.where == WineOverridesPlan::Where::UserReg)
        record[record_key::WinePrefix] = WideToUtf8(plan.wineOverrides.prefix);

    record[record_key::ToolVersion] = ToolVersionUtf8;
    record[record_key::InstalledUtc] = UtcStamp();
    record[record_key::InstallPath] = WideToUtf8(gameDir);
    record[record_key::TargetSha256] = SupportedExeDigest;
    record[record_key::FileDinput] = plan.dinputDigest;
    record[record_key::FileDdraw] = plan.ddrawDigest;
    record[record_key::FileHookIni] = plan.hookDigest;
    record[record_key::HdTextures] = std::string(plan.textures.On() ? "1" : "0");
    if (plan.textures.On()) record[record_key::HdTexturesBundle] = plan.textures.RecordedId();
    // Textures switched off that could not all be removed stay listed, and
    // the record still names their bundle, so that a later run finishes.
    if (plan.textures.action == TextureAction::Remove && IsFile(JoinPath(gameDir, TextureListName)))
        record[record_key::HdTexturesBundle] = plan.textures.installedId;
    for (const PlannedFile* file : {&plan.options, &plan.dinput, &plan.ddraw, &plan.hookIni})
        if (file->backup)
            record[record_key::BackupPrefix + WideToUtf8(file->name)] = WideToUtf8(file->name + BackupSuffix);
    const std::wstring recordPath = folder.FullPath(InstallRecordName);
    if (!WriteInstallRecord(folder, record)) {
        LogError(L"error: could not write the install record\n");
        return Fail(changes);
    }
    // From here on the run is complete, also for the next run should this
    // one be cut short.
    if (!folder.Commit()) {
        LogError(L"error: could not write the install record\n");
        return Fail(changes);
    }

    if (plan.updateMode) {
        std::wstring error;
        int repaired = 0;
        if (!UpdateOptionsIni(folder, true, error, &repaired))
            LogError(L"warning: options.ini not checked: %ls\n", error.c_str());
        else if (repaired > 0) LogPrint(L"Repaired %d invalid display setting(s) in options.ini\n", repaired);
    }

    LogPrint(L"\nInstalled:\n");
    LogPrint(L"  dinput.dll   %hs\n", plan.dinputDigest.c_str());
    LogPrint(L"  ddraw.dll    %hs\n", plan.ddrawDigest.c_str());
    LogPrint(L"  vt4hook.ini %hs\n", plan.hookDigest.c_str());
    LogPrint(L"  record      %ls\n", platform::DisplayPath(recordPath).c_str());
    PrintClosingLines(gameDir, plan, record);
    return RunResult::Success;
}

}  // namespace

RunResult ApplyInstall(const std::wstring& gameDir, const HookPayload& payload, const InstallPlan& plan) {
    RunChanges changes;
    try {
        if (!changes.Begin(gameDir)) return RunResult::Failed;
        // Held from here to the run's end: every change goes through it.
        GameFolder folder;
        if (!folder.Open(gameDir, &changes)) {
            LogError(L"error: could not open the game folder %ls\n", gameDir.c_str());
            changes.Discard();
            return RunResult::Failed;
        }
        const RunResult result = ApplySteps(folder, payload, plan, changes);
        if (result != RunResult::Success) return result;
        // The journal is committed: from here on nothing fails the run.
        try {
            changes.Finish();
        } catch (...) {
            try {
                LogError(L"warning: %ls was left in the game folder; the next run removes it\n", RunJournalName);
            } catch (...) {}
        }
        return result;
    } catch (...) {
        // An allocation failure, or any other exception, fails the run like a
        // failed step: what the journal holds is undone.
        LogUnexpectedFailure();
    }
    try {
        changes.RollBack();
    } catch (...) {
        LogUnexpectedFailure();
    }
    return RunResult::Failed;
}

}  // namespace vt4
