// The removal half of the uninstall run: what the patch and the hook wrote
// into the game folder goes, and the set-aside library comes back.
#include <vector>

#include "core/digest.h"
#include "core/paths.h"
#include "core/payload.h"
#include "core/runlog.h"
#include "gamecfg/hook_config.h"
#include "gamecfg/imagehlp.h"
#include "gamecfg/shortcut.h"
#include "media/movies.h"
#include "media/texture_list.h"
#include "platform/directories.h"
#include "platform/whole_files.h"
#include "uninstall/uninstall_files.h"
#include "uninstall/uninstall_run.h"
#include "platform/display_path.h"

namespace vt4 {
namespace {

enum class HookRemoval { Gone, NotOurs, Stays };

// Deletes the file when it is there; false when it is there afterwards.
bool RemoveIfFile(const std::wstring& path) { return !IsFile(path) || platform::RemoveFile(path); }

// Deletes the hook's log files directly inside `folder`; each that stays is
// named.
void RemoveHookLogs(const std::wstring& folder, UninstallLeft& left) {
    std::vector<platform::DirEntry> entries;
    if (!platform::ListDirectory(JoinPath(folder, HookLogPattern), entries)) return;
    for (const platform::DirEntry& entry : entries) {
        const std::wstring path = JoinPath(folder, entry.name);
        if (!entry.isDirectory && !RemoveIfFile(path)) {
            WarnStays(path);
            left.Stays(std::string(), std::string());  // found by its name, record or not
        }
    }
}

// The hook configuration is the patch's when a record says the patch is
// installed (a record an uninstall left: when it still names the file);
// without one, only when it is, byte for byte, a configuration the patch
// writes. A configuration the user had before the patch, put back by an
// earlier uninstall, stays, even beside the patch's DLLs or when it opens like
// the template.
bool HookConfigIsOurs(const std::wstring& gameDir, const InstallRecord& record, bool haveRecord) {
    if (haveRecord) return !record.count(record_key::UninstallLeft) || record.count(record_key::FileHookIni);
    std::vector<unsigned char> hookTemplate;
    return LoadPayload(PayloadHookTemplate, hookTemplate) &&
           IsHookConfigAsWritten(gameDir, std::string(hookTemplate.begin(), hookTemplate.end()));
}

HookRemoval RemoveOurHook(const std::wstring& path, const std::string& expectedDigest) {
    if (!IsFile(path)) return HookRemoval::Gone;
    std::string digest;
    if (!Sha256File(path, digest)) {
        LogError(L"warning: could not hash %ls; leaving it\n", path.c_str());
        return HookRemoval::NotOurs;
    }
    if (!expectedDigest.empty() && digest != expectedDigest) {
        LogError(L"warning: %ls does not match the installed hook; leaving it\n", path.c_str());
        return HookRemoval::NotOurs;
    }
    return platform::RemoveFile(path) ? HookRemoval::Gone : HookRemoval::Stays;
}

void RemoveProxyDll(const std::wstring& gameDir, const wchar_t* name, const char* key,
                    const std::string& expectedDigest, UninstallLeft& left) {
    const std::wstring path = JoinPath(gameDir, name);
    if (RemoveOurHook(path, expectedDigest) != HookRemoval::Stays) return;
    WarnStays(path);
    left.Stays(key, expectedDigest);
}

}  // namespace

void WarnStays(const std::wstring& path) {
    LogError(
        L"warning: could not remove %ls (it could not be deleted; read-only, or held open by another "
        L"program); it stays\n",
        platform::DisplayPath(path).c_str());
}

bool RemoveIfOurHook(const std::wstring& path, const std::string& expectedDigest) {
    return RemoveOurHook(path, expectedDigest) == HookRemoval::Gone;
}

void RemovePatchFiles(const GameFolder& folder, const InstallRecord& record, bool haveRecord,
                      const ProxyDigests& digests, UninstallLeft& left) {
    const std::wstring& gameDir = folder.Path();
    const bool hookConfigIsOurs = HookConfigIsOurs(gameDir, record, haveRecord);
    RemoveProxyDll(gameDir, DinputName, record_key::FileDinput, digests.dinput, left);
    RemoveProxyDll(gameDir, DdrawName, record_key::FileDdraw, digests.ddraw, left);

    const std::wstring hookIni = JoinPath(gameDir, HookIniName);
    if (hookConfigIsOurs && !RemoveIfFile(hookIni)) {
        WarnStays(hookIni);
        const auto it = record.find(record_key::FileHookIni);
        left.Stays(record_key::FileHookIni, it == record.end() ? std::string() : it->second);
    }
    for (const wchar_t* name : {HookPilotsIniName, HookInputIniName}) {
        const std::wstring path = JoinPath(gameDir, name);
        if (!RemoveIfFile(path)) {
            WarnStays(path);
            left.Stays(std::string(), std::string());
        }
    }

    // Without a record nothing says which movie files are the patch's own.
    if (haveRecord && !RemoveRecordedMovies(gameDir, record, nullptr, &left.record)) left.any = true;
    // The list alone says which files are the textures, record or not; one
    // that still names a file stays.
    if (!RemoveInstalledTextures(folder, nullptr)) {
        left.any = true;
        const auto it = record.find(record_key::HdTexturesBundle);
        if (it != record.end()) left.record.insert_or_assign(it->first, it->second);
    }

    if (RestoreImagehlp(gameDir)) LogPrint(L"Restored %ls\n", platform::DisplayPath(ImagehlpPath).c_str());
    const std::wstring aside = JoinPath(gameDir, ImagehlpAsidePath);
    if (IsFile(aside) && record.count(record_key::AsideImagehlp)) {
        LogError(L"warning: could not restore %ls; it stays set aside as %ls\n",
                 platform::DisplayPath(ImagehlpPath).c_str(), platform::DisplayPath(aside).c_str());
        left.Stays(record_key::AsideImagehlp, record.at(record_key::AsideImagehlp));
    }

    const std::wstring logFolder = JoinPath(gameDir, HookLogFolderName);
    RemoveHookLogs(gameDir, left);
    if (platform::IsLink(logFolder)) {
        // The hook makes a plain folder; a link was made by someone else and
        // may lead out of the game folder, so neither it nor what it leads
        // to is touched.
        LogError(L"warning: %ls is a link; left it and what it leads to in place\n", logFolder.c_str());
    } else {
        RemoveHookLogs(logFolder, left);
        platform::RemoveEmptyDirectory(logFolder);  // stays while it holds anything else
    }

    const std::wstring shortcut = JoinPath(gameDir, WindowedShortcutName);
    if (!RemoveIfFile(shortcut)) {
        WarnStays(shortcut);
        left.Stays(std::string(), std::string());  // always removed, record or not
    }
}

}  // namespace vt4
