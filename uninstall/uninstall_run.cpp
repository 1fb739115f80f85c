// The uninstall run: its checks, the plan and the confirmation, then the
// removals, the restores and the install record, in this order. Once confirmed
// it never stops half-way; problems on the way are warnings.
#include "gamecfg/virtual_store.h"
#include "uninstall/uninstall_run.h"

#include <cstddef>

#include "core/digest.h"
#include "core/game_process.h"
#include "core/install_record.h"
#include "core/paths.h"
#include "core/payload.h"
#include "core/run_header.h"
#include "core/runlog.h"
#include "core/settings_file.h"
#include "gamecfg/hook_config.h"
#include "gamecfg/shortcut.h"
#include "gamecfg/wine_overrides.h"
#include "media/movies.h"
#include "run/prologue.h"
#include "uninstall/uninstall_remove.h"
#include "uninstall/uninstall_restore.h"
#include "uninstall/wine_overrides_left.h"
#include "platform/display_path.h"

namespace vt4 {
namespace {

// The recorded digest when the record has a non-empty one, else the digest of
// the embedded DLL; empty when neither is there.
std::string ExpectedDigest(const InstallRecord& record, const char* key, int payloadId) {
    const auto it = record.find(key);
    if (it != record.end() && !it->second.empty()) return it->second;
    const unsigned char* data = nullptr;
    std::size_t size = 0;
    std::string digest;
    if (PayloadView(payloadId, data, size)) Sha256Bytes(data, size, digest);
    return digest;
}

// The record of an uninstall that could not remove everything (or has yet to
// restore the backups): what stays, and the Wine DLL overrides' entries of
// `overrides` while they are still to be removed. Written below the held
// folder, so a link planted under the record's name is replaced itself,
// never followed out of the game folder.
bool WriteLeftRecord(const GameFolder& folder, const UninstallLeft& left, const InstallRecord& overrides) {
    InstallRecord record = left.record;
    for (const auto& [key, value] : overrides)
        if (key.compare(0, 5, "wine.") == 0) record.insert_or_assign(key, value);
    record.insert_or_assign(record_key::UninstallLeft, std::string("1"));
    return WriteInstallRecord(folder, record);
}

void PrintPlan(const std::wstring& gameDir, const InstallRecord& record, const WineOverridesRemoval& overrides) {
    LogPrint(L"Plan:\n");
    LogPrint(L"  - remove %ls (if it matches our hook)\n", DinputName);
    LogPrint(L"  - remove %ls (if it matches our hook)\n", DdrawName);
    LogPrint(L"  - remove %ls\n", HookIniName);
    LogPrint(L"  - remove %ls\n", WindowedShortcutName);
    const auto movies = record.find(record_key::HdMovies);
    if (movies != record.end() && movies->second == "1")
        LogPrint(L"  - remove the upscaled movies the patch installed in %ls\n",
                 platform::DisplayPath(std::wstring(MovieFolderName) + L"\\").c_str());
    if (IsFile(JoinPath(gameDir, TextureListName)))
        LogPrint(L"  - remove the upscaled textures (%ls, %ls)\n",
                 platform::DisplayPath(std::wstring(TextureFolderName) + L"\\").c_str(),
                 platform::DisplayPath(std::wstring(NormalFolderName) + L"\\").c_str());
    PrintWineOverridesRemovalPlan(overrides);
    LogPrint(L"  - restore backups\n\n");
}

RunResult RunUninstallSteps(const std::wstring& gameDir, const RunControls& controls) {
    PrintRunHeader(L"uninstall", gameDir, controls.foundNote);

    if (!IsDirectory(gameDir)) {
        LogError(L"error: install directory not found\n");
        return RunResult::Failed;
    }
    if (IsGameRunning()) {
        LogError(L"error: VT4Hire.exe is running. Close the game first.\n");
        return RunResult::GameRunning;
    }
    const std::wstring recordPath = JoinPath(gameDir, InstallRecordName);

    platform::FolderLock lock;
    if (!PrepareFolder(gameDir, controls, lock)) return RunResult::Failed;
    // Opened once, after the lock: every removal below it is found and made
    // relative to this handle, whatever is swapped in during the run.
    GameFolder folder;
    if (!folder.Open(gameDir, nullptr)) {
        LogError(L"error: cannot open the game folder %ls\n", platform::DisplayPath(gameDir).c_str());
        return RunResult::Failed;
    }

    InstallRecord record;
    bool tooLarge = false;
    const bool haveRecord = ReadInstallRecord(recordPath, record, &tooLarge);
    if (tooLarge) {
        // Not the patch's record; without it the run would take the folder
        // for one without a record, so it stops before changing anything.
        LogError(L"error: %ls\n", TooLargeText(InstallRecordName).c_str());
        return RunResult::Failed;
    }
    if (!haveRecord) LogPrint(L"No install record found; removing known hook files only.\n");

    const ProxyDigests digests{ExpectedDigest(record, record_key::FileDinput, PayloadDinput),
                               ExpectedDigest(record, record_key::FileDdraw, PayloadDdraw)};

    // The overrides an earlier uninstall had to leave count as this record's
    // when there is no record.
    InstallRecord left;
    const InstallRecord& overrides = !haveRecord && ReadOverridesLeft(gameDir, left) ? left : record;
    // The prefix the install used, unless named again.
    const WineOverridesRemoval removal = DecideWineOverridesRemoval(
        gameDir, overrides,
        !controls.winePrefix.empty() ? controls.winePrefix : RecordedWinePrefix(overrides, gameDir));
    PrintPlan(gameDir, record, removal);
    RunResult result = RunResult::Failed;
    if (!GoAhead(controls, L"Remove the patch?", result)) return result;

    // Every removal comes before every restore: a backup only goes back once
    // the patch's file of that name is gone.
    UninstallLeft stays;
    RemovePatchFiles(folder, record, haveRecord, digests, stays);
    // Before anything is restored, the record names only what is still the
    // patch's (and the overrides, until they are removed): an uninstall cut
    // short from here on, or one that leaves a file, never has a later run
    // take a restored file of the user's for the patch's.
    const bool recordIsTrue = (!haveRecord && !stays.any) || WriteLeftRecord(folder, stays, overrides);
    RestoreBackups(folder, digests, recordIsTrue, stays);
    RestoreVirtualStore(gameDir);
    bool noted = false;
    const bool kept = LeaveOverridesToLaterRun(folder, overrides, removal, noted);
    if (!kept) {
        RemoveWineOverrides(removal);
        ForgetOverridesLeft(folder);
    }

    // Last, so that a run cut short still finds the record next time; one
    // that names what stays is kept for the next uninstall to finish.
    if (stays.any) {
        if (!WriteLeftRecord(folder, stays, kept && !noted ? overrides : InstallRecord()))
            LogError(L"warning: could not rewrite %ls\n", recordPath.c_str());
        LogPrint(
            L"\nUninstall incomplete: the files named above stay; run the uninstall again once they can be "
            L"removed.\n");
        return RunResult::Failed;
    }
    if ((!kept || noted) && RemoveIfThere(folder, InstallRecordName) == Removal::Stays) {
        WarnStays(recordPath);
        LogPrint(
            L"\nUninstall incomplete: the files named above stay; run the uninstall again once they can be "
            L"removed.\n");
        return RunResult::Failed;
    }
    if (kept) {
        LogPrint(L"\nUninstall complete, except the Wine DLL overrides (see the warning on standard error).\n");
        return RunResult::WineOverridesKept;
    }
    LogPrint(L"\nUninstall complete.\n");
    return RunResult::Success;
}

}  // namespace

RunResult RunUninstall(const std::wstring& gameDir, const RunControls& controls) {
    const RunEventsScope events(controls.events);
    // Every step leaves the folder consistent, and the record goes last, so a
    // run stopped by an exception can simply be run again.
    try {
        return RunUninstallSteps(gameDir, controls);
    } catch (...) {
        LogUnexpectedFailure();
        return RunResult::Failed;
    }
}

RunResult RunUninstall(const std::wstring& gameDir, bool confirmed) {
    RunControls controls;
    controls.assumeYes = confirmed;
    return RunUninstall(gameDir, controls);
}

}  // namespace vt4
