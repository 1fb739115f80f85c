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

void RemoveIfFile(const std::wstring& path) {
    if (IsFile(path)) platform::RemoveFile(path);
}

// Deletes the hook's log files directly inside `folder`; failures are ignored.
void RemoveHookLogs(const std::wstring& folder) {
    std::vector<platform::DirEntry> entries;
    if (!platform::ListDirectory(JoinPath(folder, HookLogPattern), entries)) return;
    for (const platform::DirEntry& entry : entries)
        if (!entry.isDirectory) platform::RemoveFile(JoinPath(folder, entry.name));
}

// The hook configuration is the patch's when a record says the patch is
// installed; without one, only when it is, byte for byte, a configuration the
// patch writes. A configuration the user had before the patch, put back by an
// earlier uninstall, stays, even beside the patch's DLLs or when it opens like
// the template.
bool HookConfigIsOurs(const std::wstring& gameDir, bool haveRecord) {
    if (haveRecord) return true;
    std::vector<unsigned char> hookTemplate;
    return LoadPayload(PayloadHookTemplate, hookTemplate) &&
           IsHookConfigAsWritten(gameDir, std::string(hookTemplate.begin(), hookTemplate.end()));
}

}  // namespace

bool RemoveIfOurHook(const std::wstring& path, const std::string& expectedDigest) {
    if (!IsFile(path)) return true;
    std::string digest;
    if (!Sha256File(path, digest)) {
        LogError(L"warning: could not hash %ls; leaving it\n", path.c_str());
        return false;
    }
    if (!expectedDigest.empty() && digest != expectedDigest) {
        LogError(L"warning: %ls does not match the installed hook; leaving it\n", path.c_str());
        return false;
    }
    return platform::RemoveFile(path);
}

void RemovePatchFiles(const std::wstring& gameDir, const InstallRecord& record, bool haveRecord,
                      const ProxyDigests& digests) {
    const bool hookConfigIsOurs = HookConfigIsOurs(gameDir, haveRecord);
    RemoveIfOurHook(JoinPath(gameDir, DinputName), digests.dinput);
    RemoveIfOurHook(JoinPath(gameDir, DdrawName), digests.ddraw);

    if (hookConfigIsOurs) RemoveIfFile(JoinPath(gameDir, HookIniName));
    platform::RemoveFile(JoinPath(gameDir, HookPilotsIniName));
    platform::RemoveFile(JoinPath(gameDir, HookInputIniName));

    // Without a record nothing says which movie files are the patch's own.
    if (haveRecord) RemoveRecordedMovies(gameDir, record);
    // The list alone says which files are the textures, record or not.
    RemoveInstalledTextures(gameDir, nullptr);

    if (RestoreImagehlp(gameDir)) LogPrint(L"Restored %ls\n", platform::DisplayPath(ImagehlpPath).c_str());

    const std::wstring logFolder = JoinPath(gameDir, HookLogFolderName);
    RemoveHookLogs(gameDir);
    if (platform::IsLink(logFolder)) {
        // The hook makes a plain folder; a link was made by someone else and
        // may lead out of the game folder, so neither it nor what it leads
        // to is touched.
        LogError(L"warning: %ls is a link; left it and what it leads to in place\n", logFolder.c_str());
    } else {
        RemoveHookLogs(logFolder);
        platform::RemoveEmptyDirectory(logFolder);  // stays while it holds anything else
    }

    RemoveIfFile(JoinPath(gameDir, WindowedShortcutName));
}

}  // namespace vt4
