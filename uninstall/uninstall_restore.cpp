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
    // One that stays is found again by its name: the next uninstall copies
    // it back again.
    platform::RemoveFile(backup);
    return true;
}

void RestoreOptionsIni(const std::wstring& gameDir) {
    const std::wstring options = JoinPath(gameDir, OptionsIniName);
    if (!IsFile(options + BackupSuffix)) return;
    if (CopyBackBackup(options)) {
        LogPrint(L"Restored options.ini\n");
        return;
    }
    LogError(L"warning: could not restore options.ini\n");
}

// The DLL that was there before the patch comes back only where the patch's
// DLL is gone; one that is still not ours stays, and so does the backup.
void RestoreProxyDll(const std::wstring& gameDir, const wchar_t* name, const std::string& expectedDigest) {
    const std::wstring dll = JoinPath(gameDir, name);
    const std::wstring backup = dll + BackupSuffix;
    if (!IsFile(backup)) return;
    if (!RemoveIfOurHook(dll, expectedDigest)) {
        LogError(L"warning: left %ls in place; backup kept as %ls\n", dll.c_str(), backup.c_str());
        return;
    }
    // A failed move leaves the backup, which the next uninstall moves back.
    if (platform::MoveFileTo(backup, dll, true)) LogPrint(L"Restored previous %ls\n", name);
}

void RestoreHookIni(const std::wstring& gameDir, bool recordIsTrue, UninstallLeft& left) {
    const std::wstring ini = JoinPath(gameDir, HookIniName);
    const std::wstring backup = ini + BackupSuffix;
    if (!IsFile(backup)) return;
    if (!recordIsTrue) {
        LogError(L"warning: left %ls as it is: the install record could not be rewritten; backup kept as %ls\n",
                 ini.c_str(), backup.c_str());
        left.Stays(std::string(), std::string());
        return;
    }
    if (platform::MoveFileTo(backup, ini, true)) LogPrint(L"Restored previous %ls\n", HookIniName);
}

void RestoreExistingShortcut(const std::wstring& gameDir) {
    const std::wstring shortcut = JoinPath(gameDir, ExistingShortcutName);
    if (IsFile(shortcut + BackupSuffix) && CopyBackBackup(shortcut)) LogPrint(L"Restored previous shortcut\n");
}

}  // namespace

void RestoreBackups(const std::wstring& gameDir, const ProxyDigests& digests, bool recordIsTrue, UninstallLeft& left) {
    RestoreOptionsIni(gameDir);
    RestoreProxyDll(gameDir, DinputName, digests.dinput);
    RestoreProxyDll(gameDir, DdrawName, digests.ddraw);
    RestoreHookIni(gameDir, recordIsTrue, left);
    RestoreExistingShortcut(gameDir);
}

}  // namespace vt4
