// The apply phase of an install run: every change to the game folder, in a
// fixed order, recorded in the journal so that a failure can be rolled back.
#include <cstdio>
#include <string>

#include "core/digest.h"
#include "install/install_plan.h"
#include "core/install_record.h"
#include "core/paths.h"
#include "install/rollback.h"
#include "core/runlog.h"
#include "core/text.h"
#include "gamecfg/imagehlp.h"
#include "gamecfg/options_ini.h"
#include "gamecfg/shortcut.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/wine.h"

namespace vt4 {
namespace {

// The journal on disk goes once the folder is as the run found it; after a
// rollback that could not put everything back it stays, and the next run
// tries again.
void EndJournal(const ApplyJournal& journal, bool rolledBack) {
    if (!journal.disk) return;
    if (rolledBack)
        journal.disk->Finish();
    else
        journal.disk->Abandon();
}

RunResult Fail(const std::wstring& gameDir, const ApplyJournal& journal) {
    EndJournal(journal, RollBack(gameDir, journal));
    return RunResult::Failed;
}

bool MakeBackups(const std::wstring& gameDir, const InstallPlan& plan, RunJournal* disk) {
    for (const PlannedFile* file : {&plan.options, &plan.dinput, &plan.ddraw, &plan.hookIni}) {
        if (!file->backup) continue;
        const std::wstring path = JoinPath(gameDir, file->name);
        if (!file->olderBackup.empty() &&
            (!NoteMove(disk, path + BackupSuffix, file->olderBackup) ||
             !platform::MoveFileTo(path + BackupSuffix, file->olderBackup, false)) &&
            IsFile(path + BackupSuffix)) {
            LogError(L"error: could not back up %ls\n", file->name.c_str());
            return false;
        }
        if (!NoteNew(disk, path + BackupSuffix) || !platform::CopyFileTo(path, path + BackupSuffix, true)) {
            LogError(L"error: could not back up %ls\n", file->name.c_str());
            return false;
        }
    }
    return true;
}

// Writes one hook file through its temporary name, keeping its earlier bytes
// for the rollback. The file counts as written as soon as it is in place,
// even when the flush after the move failed.
bool InstallHookFile(const std::wstring& gameDir, const std::wstring& name, const void* data, std::size_t size,
                     ApplyJournal& journal, bool& written) {
    bool moved = false;
    const bool ok =
        KeepContent(gameDir, name, journal) && ReplaceFileContents(JoinPath(gameDir, name), data, size, &moved);
    written = moved;
    if (!ok) {
        LogError(L"error: could not install %ls\n", name.c_str());
        return false;
    }
    return true;
}

void MakeShortcuts(const std::wstring& gameDir, ApplyJournal& journal, InstallRecord& record) {
    std::wstring error;
    if (!KeepContent(gameDir, WindowedShortcutName, journal)) {
        LogError(L"warning: could not create %ls\n", WindowedShortcutName);
    } else if (CreateWindowedShortcut(gameDir, WindowedShortcutName, error)) {
        journal.windowedShortcutCreated = true;
        record[record_key::FileShortcut] = WideToUtf8(WindowedShortcutName);
    } else {
        LogError(L"warning: %ls\n", error.c_str());
    }

    const std::wstring existing = JoinPath(gameDir, ExistingShortcutName);
    if (!IsFile(existing)) return;
    const std::wstring backup = existing + BackupSuffix;
    if (!IsFile(backup) && (!NoteNew(journal.disk, backup) || !platform::CopyFileTo(existing, backup, true))) {
        LogError(L"warning: could not back up the existing shortcut; leaving it unchanged\n");
        return;
    }
    journal.existingShortcutBackedUp = true;
    record[record_key::BackupExistingShortcut] = WideToUtf8(ExistingShortcutName) + WideToUtf8(BackupSuffix);
    if (!KeepContent(gameDir, ExistingShortcutName, journal)) {
        LogError(L"warning: could not update the existing shortcut\n");
        return;
    }
    error.clear();
    if (CreateWindowedShortcut(gameDir, ExistingShortcutName, error)) {
        journal.existingShortcutRewritten = true;
        record[record_key::FileExistingShortcut] = WideToUtf8(ExistingShortcutName);
    } else {
        LogError(L"warning: could not update the existing shortcut: %ls\n", error.c_str());
    }
}

// Noted as a move, or, when an identical copy is already set aside and the
// library is deleted, with its bytes kept.
bool NoteLibraryAside(const std::wstring& gameDir, RunJournal* disk) {
    const std::wstring library = JoinPath(gameDir, ImagehlpPath);
    const std::wstring aside = JoinPath(gameDir, ImagehlpAsidePath);
    if (!IsFile(library)) return true;
    return IsFile(aside) ? NoteChange(disk, library) : NoteMove(disk, library, aside);
}

void SetLibraryAside(const std::wstring& gameDir, ApplyJournal& journal, InstallRecord& record) {
    bool movedNow = false;
    if (!NoteLibraryAside(gameDir, journal.disk)) {
        LogError(L"warning: could not set aside %ls\n", ImagehlpPath);
        return;
    }
    const bool aside = SetAsideImagehlp(gameDir, movedNow);
    if (movedNow) {
        LogPrint(L"Set aside %ls (restored on uninstall)\n", ImagehlpPath);
        journal.imagehlpSetAside = true;
    }
    if (aside)
        record[record_key::AsideImagehlp] = WideToUtf8(ImagehlpAsidePath);
    else if (IsFile(JoinPath(gameDir, ImagehlpPath)))
        LogError(L"warning: could not set aside %ls\n", ImagehlpPath);
}

std::string UtcStamp() {
    const platform::UtcTime t = platform::UtcNow();
    char text[32];
    std::snprintf(text, sizeof text, "%04u-%02u-%02uT%02u:%02u:%02uZ", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    return text;
}

// Once the run has succeeded nothing rolls back any more: the files of an
// older bundle (or of the user) that the texture step set aside can go. This
// comes last, since a rollback after it could not bring them back; a failure
// here leaves set-aside files behind and never fails the run.
void DropReplacedTextures(const std::wstring& gameDir, const ApplyJournal& journal) noexcept {
    try {
        FinishTextures(gameDir, journal);
    } catch (...) {
        try {
            LogError(L"warning: not all replaced texture files could be removed (%ls)\n", TextureAsideSuffix);
        } catch (...) {
        }
    }
}

RunResult ApplySteps(const std::wstring& gameDir, const HookPayload& payload, const InstallPlan& plan,
                     ApplyJournal& journal) {
    journal.optionsBackedUp = plan.options.backup;
    journal.dinputBackedUp = plan.dinput.backup;
    journal.ddrawBackedUp = plan.ddraw.backup;
    journal.hookIniBackedUp = plan.hookIni.backup;
    if (!MakeBackups(gameDir, plan, journal.disk)) {
        // Only backups exist so far, and they stay.
        EndJournal(journal, true);
        return RunResult::Failed;
    }

    if (!plan.updateMode) {
        std::wstring error;
        if (!KeepContent(gameDir, OptionsIniName, journal)) {
            LogError(L"error: %ls\n", L"could not read options.ini");
            return Fail(gameDir, journal);
        }
        // Marked first: the earlier bytes are kept, so undoing a change that did
        // not happen is harmless, and one whose flush failed is still undone.
        journal.optionsChanged = true;
        if (!UpdateOptionsIni(gameDir, false, error)) {
            LogError(L"error: %ls\n", error.c_str());
            return Fail(gameDir, journal);
        }
    }

    if (!InstallHookFile(gameDir, DinputName, payload.dinput.data(), payload.dinput.size(), journal,
                         journal.dinputWritten) ||
        !InstallHookFile(gameDir, DdrawName, payload.ddraw.data(), payload.ddraw.size(), journal,
                         journal.ddrawWritten) ||
        !InstallHookFile(gameDir, HookIniName, plan.hook.text.data(), plan.hook.text.size(), journal,
                         journal.hookIniWritten))
        return Fail(gameDir, journal);

    InstallRecord record;
    if (!ApplyMovies(gameDir, plan.movies, plan.moviesOn, plan.previous, journal, record))
        return Fail(gameDir, journal);
    if (!ApplyTextures(gameDir, plan.textures, journal)) return Fail(gameDir, journal);

    MakeShortcuts(gameDir, journal, record);
    SetLibraryAside(gameDir, journal, record);
    SetWineOverrides(plan.wineOverrides, plan.previous, journal, record);

    record[record_key::ToolVersion] = ToolVersionUtf8;
    record[record_key::InstalledUtc] = UtcStamp();
    record[record_key::InstallPath] = WideToUtf8(gameDir);
    record[record_key::TargetSha256] = SupportedExeDigest;
    record[record_key::FileDinput] = plan.dinputDigest;
    record[record_key::FileDdraw] = plan.ddrawDigest;
    record[record_key::FileHookIni] = plan.hookDigest;
    record[record_key::HdTextures] = plan.textures.On() ? "1" : "0";
    if (plan.textures.On()) record[record_key::HdTexturesBundle] = plan.textures.RecordedId();
    for (const PlannedFile* file : {&plan.options, &plan.dinput, &plan.ddraw, &plan.hookIni})
        if (file->backup) record[record_key::BackupPrefix + WideToUtf8(file->name)] = WideToUtf8(file->name + BackupSuffix);
    const std::wstring recordPath = JoinPath(gameDir, InstallRecordName);
    bool recordMoved = false;
    const bool recordKept = KeepContent(gameDir, InstallRecordName, journal);
    if (!recordKept || !WriteInstallRecord(recordPath, record, &recordMoved)) {
        journal.recordWritten = recordMoved;
        LogError(L"error: could not write the install record\n");
        return Fail(gameDir, journal);
    }
    journal.recordWritten = true;
    // From here on the run is complete, also for the next run should this
    // one be cut short.
    if (journal.disk && !journal.disk->Commit()) {
        LogError(L"error: could not write the install record\n");
        return Fail(gameDir, journal);
    }

    if (plan.updateMode) {
        std::wstring error;
        int repaired = 0;
        if (!UpdateOptionsIni(gameDir, true, error, &repaired))
            LogError(L"warning: options.ini not checked: %ls\n", error.c_str());
        else if (repaired > 0)
            LogPrint(L"Repaired %d invalid display setting(s) in options.ini\n", repaired);
    }

    LogPrint(L"\nInstalled:\n");
    LogPrint(L"  dinput.dll   %hs\n", plan.dinputDigest.c_str());
    LogPrint(L"  ddraw.dll    %hs\n", plan.ddrawDigest.c_str());
    LogPrint(L"  vt4hook.ini %hs\n", plan.hookDigest.c_str());
    LogPrint(L"  record      %ls\n", recordPath.c_str());
    // Under Wine a folder outside every prefix has no overrides to load the
    // patch's DLLs: the game needs them on its command line instead.
    if (plan.wineOverrides.where == WineOverridesPlan::Where::Nowhere && platform::WindowsProgramsRunUnderWine())
        LogPrint(L"\nThe overrides are not set in a Wine prefix; start the game with them:\n"
                 L"  Steam launch options:  WINEDLLOVERRIDES=\"dinput,ddraw=n,b\" %%command%%\n"
                 L"  Wine:                  WINEDLLOVERRIDES=\"dinput,ddraw=n,b\" wine VT4Hire.exe -window\n");
    else
        LogPrint(L"\nLaunch with the new shortcut, or:\n  VT4Hire.exe -window\n");
    return RunResult::Success;
}

}  // namespace

RunResult ApplyInstall(const std::wstring& gameDir, const HookPayload& payload, const InstallPlan& plan) {
    RunJournal disk;
    ApplyJournal journal;
    try {
        if (!disk.Begin(gameDir)) {
            LogError(L"error: could not create %ls in the install directory\n", RunJournalName);
            return RunResult::Failed;
        }
        journal.disk = &disk;
        journal.textureChanges.disk = &disk;
        const RunResult result = ApplySteps(gameDir, payload, plan, journal);
        if (result == RunResult::Success) {
            // The journal is committed: from here on nothing fails the run.
            // The set-aside files go before the journal, so that a run cut
            // short in between leaves the next one a journal that finishes
            // the clean-up; a journal that cannot be removed does the same.
            DropReplacedTextures(gameDir, journal);
            try {
                EndJournal(journal, true);
            } catch (...) {
                try {
                    LogError(L"warning: %ls was left in the game folder; the next run removes it\n", RunJournalName);
                } catch (...) {
                }
            }
        }
        return result;
    } catch (...) {
        // An allocation failure, or any other exception, fails the run like a
        // failed step: what the journal holds is undone.
        LogUnexpectedFailure();
    }
    bool rolledBack = false;
    try {
        rolledBack = RollBack(gameDir, journal);
    } catch (...) {
        LogUnexpectedFailure();
    }
    if (rolledBack)
        disk.Finish();
    else
        disk.Abandon();
    return RunResult::Failed;
}

}  // namespace vt4
