// The restore half of the uninstall run: every backup the install made goes
// back under its own name, moved onto it through the game folder the run
// holds, so neither the backup nor the name is reached through a link.
#include "uninstall/uninstall_restore.h"

#include "core/paths.h"
#include "core/runlog.h"
#include "gamecfg/hook_config.h"
#include "gamecfg/shortcut.h"
#include "uninstall/uninstall_remove.h"

namespace vt4 {
namespace {

using platform::Containment;
using platform::HeldKind;
using platform::HeldName;

// Whether the backup of `target` is there to put back. A link or a special
// file under a backup's name is not a backup the install made: it stays,
// named, and nothing is put back from it.
bool HasBackup(const GameFolder& folder, const std::wstring& target) {
    const std::wstring backup = target + BackupSuffix;
    HeldName found;
    const Containment why = folder.Look(backup, found);
    if (why == Containment::Inside && (found.kind == HeldKind::Missing || found.kind == HeldKind::Folder)) return false;
    if (why == Containment::Inside && found.kind == HeldKind::File) return true;
    WarnLeftAlone(folder.FullPath(backup), why == Containment::Inside ? Containment::NotAFile : why);
    return false;
}

// One move, so the name holds either its earlier bytes with the backup beside
// it, for the next uninstall to put back, or the backup's bytes. A name
// refused (a backup of two names) has been named.
bool PutBack(const GameFolder& folder, const std::wstring& target) {
    const std::wstring backup = target + BackupSuffix;
    const FolderChange moved = folder.MoveOnto(backup, target);
    if (moved.refusal == FolderChange::Refusal::Contained)
        WarnLeftAlone(folder.FullPath(moved.where == Containment::HardLinked ? backup : target), moved.where);
    return static_cast<bool>(moved);
}

void RestoreOptionsIni(const GameFolder& folder) {
    if (!HasBackup(folder, OptionsIniName)) return;
    if (PutBack(folder, OptionsIniName)) {
        LogPrint(L"Restored options.ini\n");
        return;
    }
    LogError(L"warning: could not restore options.ini\n");
}

// The DLL that was there before the patch comes back only where the patch's
// DLL is gone; one that is still not ours stays, and so does the backup.
void RestoreProxyDll(const GameFolder& folder, const wchar_t* name, const std::string& expectedDigest) {
    if (!HasBackup(folder, name)) return;
    if (!RemoveIfOurHook(folder, name, expectedDigest)) {
        const std::wstring dll = folder.FullPath(name);
        LogError(L"warning: left %ls in place; backup kept as %ls\n", dll.c_str(), (dll + BackupSuffix).c_str());
        return;
    }
    // A failed move leaves the backup, which the next uninstall moves back.
    if (PutBack(folder, name)) LogPrint(L"Restored previous %ls\n", name);
}

void RestoreHookIni(const GameFolder& folder, bool recordIsTrue, UninstallLeft& left) {
    if (!HasBackup(folder, HookIniName)) return;
    if (!recordIsTrue) {
        const std::wstring ini = folder.FullPath(HookIniName);
        LogError(L"warning: left %ls as it is: the install record could not be rewritten; backup kept as %ls\n",
                 ini.c_str(), (ini + BackupSuffix).c_str());
        left.Stays(std::string(), std::string());
        return;
    }
    if (PutBack(folder, HookIniName)) LogPrint(L"Restored previous %ls\n", HookIniName);
}

void RestoreExistingShortcut(const GameFolder& folder) {
    if (HasBackup(folder, ExistingShortcutName) && PutBack(folder, ExistingShortcutName))
        LogPrint(L"Restored previous shortcut\n");
}

}  // namespace

void RestoreBackups(const GameFolder& folder, const ProxyDigests& digests, bool recordIsTrue, UninstallLeft& left) {
    RestoreOptionsIni(folder);
    RestoreProxyDll(folder, DinputName, digests.dinput);
    RestoreProxyDll(folder, DdrawName, digests.ddraw);
    RestoreHookIni(folder, recordIsTrue, left);
    RestoreExistingShortcut(folder);
}

}  // namespace vt4
