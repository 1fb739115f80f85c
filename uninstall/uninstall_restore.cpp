// The restore half of the uninstall run: every backup the install made goes
// back under its own name.
#include "core/paths.h"
#include "core/runlog.h"
#include "gamecfg/hook_config.h"
#include "gamecfg/shortcut.h"
#include "platform/whole_files.h"
#include "uninstall/uninstall_files.h"
#include "uninstall/uninstall_run.h"

namespace vt4 {
namespace {

// A copied-back backup is deleted only once the copy is in place.
bool CopyBackBackup(const std::wstring& target) {
    const std::wstring backup = target + BackupSuffix;
    if (!platform::CopyFileTo(backup, target, true)) return false;
    platform::RemoveFile(backup);
    return true;
}

void RestoreOptionsIni(const std::wstring& gameDir) {
    const std::wstring options = JoinPath(gameDir, OptionsIniName);
    if (!IsFile(options + BackupSuffix)) return;
    if (CopyBackBackup(options)) LogPrint(L"Restored options.ini\n");
    else LogError(L"warning: could not restore options.ini\n");
}

// The DLL that was there before the patch comes back only where the patch's
// DLL is gone; one that is still not ours stays, and so does the backup.
void RestoreProxyDll(const std::wstring& gameDir, const wchar_t* name, const std::string& expectedDigest) {
    const std::wstring dll = JoinPath(gameDir, name);
    const std::wstring backup = dll + BackupSuffix;
    if (!IsFile(backup)) return;
    if (RemoveIfOurHook(dll, expectedDigest)) {
        if (platform::MoveFileTo(backup, dll, true)) LogPrint(L"Restored previous %ls\n", name);
    } else {
        LogError(L"warning: left %ls in place; backup kept as %ls\n", dll.c_str(), backup.c_str());
    }
}

void RestoreHookIni(const std::wstring& gameDir) {
    const std::wstring ini = JoinPath(gameDir, HookIniName);
    const std::wstring backup = ini + BackupSuffix;
    if (IsFile(backup) && platform::MoveFileTo(backup, ini, true))
        LogPrint(L"Restored previous %ls\n", HookIniName);
}

void RestoreExistingShortcut(const std::wstring& gameDir) {
    const std::wstring shortcut = JoinPath(gameDir, ExistingShortcutName);
    if (IsFile(shortcut + BackupSuffix) && CopyBackBackup(shortcut)) LogPrint(L"Restored previous shortcut\n");
}

}  // namespace

void RestoreBackups(const std::wstring& gameDir, const ProxyDigests& digests) {
    RestoreOptionsIni(gameDir);
    RestoreProxyDll(gameDir, DinputName, digests.dinput);
    RestoreProxyDll(gameDir, DdrawName, digests.ddraw);
    RestoreHookIni(gameDir);
    RestoreExistingShortcut(gameDir);
}

}  // namespace vt4
