// The removal half of the uninstall run: what the patch and the hook wrote
// into the game folder goes, and the set-aside library comes back. Every
// removal goes through the game folder the run holds: a name is found below
// it without following a link and deleted relative to the folder that holds
// it, so a folder swapped for a link never leads a deletion outside.
#include "uninstall/uninstall_remove.h"

#include <vector>

#include "core/digest.h"
#include "core/paths.h"
#include "core/payload.h"
#include "core/runlog.h"
#include "gamecfg/hook_config.h"
#include "gamecfg/imagehlp.h"
#include "gamecfg/shortcut.h"
#include "media/movies.h"
#include "media/texture_removal.h"
#include "platform/directories.h"
#include "platform/display_path.h"

namespace vt4 {
namespace {

using platform::Containment;
using platform::HeldKind;
using platform::HeldName;

enum class HookRemoval { Gone, NotOurs, Stays };

// A file that stays is named; one the record must still name goes to `left`
// under `key` (none: found by its name, record or not).
void RemoveOrName(const GameFolder& folder, const std::wstring& relative, const std::string& key,
                  const std::string& value, UninstallLeft& left) {
    if (RemoveIfThere(folder, relative) != Removal::Stays) return;
    WarnStays(folder.FullPath(relative));
    left.Stays(key, value);
}

// Deletes the hook's log files directly inside the folder `relative` (empty:
// the game folder); each that stays is named.
void RemoveHookLogs(const GameFolder& folder, const std::wstring& relative, UninstallLeft& left) {
    // Only the names come from the listing: each deletion finds its name
    // below the held folder again, so a folder swapped for a link after the
    // listing is refused there.
    std::vector<platform::DirEntry> entries;
    if (!platform::ListDirectory(JoinPath(folder.FullPath(relative), HookLogPattern), entries)) return;
    for (const platform::DirEntry& entry : entries)
        if (!entry.isDirectory)
            RemoveOrName(folder, JoinPath(relative, entry.name), std::string(), std::string(), left);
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

HookRemoval RemoveOurHook(const GameFolder& folder, const std::wstring& relative, const std::string& expectedDigest) {
    const std::wstring path = folder.FullPath(relative);
    HeldName found;
    const Containment why = folder.Look(relative, found);
    if (why != Containment::Inside) {
        WarnLeftAlone(path, why);
        return HookRemoval::NotOurs;
    }
    if (found.kind == HeldKind::Missing || found.kind == HeldKind::Folder) return HookRemoval::Gone;
    if (found.kind != HeldKind::File) {
        // A link under the name is not the DLL the patch wrote, whatever it
        // leads to.
        WarnLeftAlone(path, Containment::NotAFile);
        return HookRemoval::NotOurs;
    }
    // Read by its path: a read leads nowhere harmful, and the deletion below
    // finds the name again without following a link.
    std::string digest;
    if (!Sha256File(path, digest)) {
        LogError(L"warning: could not hash %ls; leaving it\n", path.c_str());
        return HookRemoval::NotOurs;
    }
    if (!expectedDigest.empty() && digest != expectedDigest) {
        LogError(L"warning: %ls does not match the installed hook; leaving it\n", path.c_str());
        return HookRemoval::NotOurs;
    }
    switch (RemoveIfThere(folder, relative)) {
        case Removal::Gone: return HookRemoval::Gone;
        case Removal::LeftAlone: return HookRemoval::NotOurs;
        case Removal::Stays: return HookRemoval::Stays;
    }
    return HookRemoval::Stays;
}

void RemoveProxyDll(const GameFolder& folder, const wchar_t* name, const char* key, const std::string& expectedDigest,
                    UninstallLeft& left) {
    if (RemoveOurHook(folder, name, expectedDigest) != HookRemoval::Stays) return;
    WarnStays(folder.FullPath(name));
    left.Stays(key, expectedDigest);
}

}  // namespace

void WarnStays(const std::wstring& path) {
    LogError(
        L"warning: could not remove %ls (it could not be deleted; read-only, or held open by another "
        L"program); it stays\n",
        platform::DisplayPath(path).c_str());
}

Removal RemoveIfThere(const GameFolder& folder, const std::wstring& relative) {
    HeldName found;
    const FolderChange gone = folder.Remove(relative, &found);
    if (gone) return Removal::Gone;
    if (gone.refusal != FolderChange::Refusal::Contained) return Removal::Stays;
    // Refused for the name itself: nothing to remove when no file is there.
    const bool noFile = found.kind == HeldKind::Missing || found.kind == HeldKind::Folder;
    if (gone.where == Containment::NotAFile && noFile) return Removal::Gone;
    WarnLeftAlone(folder.FullPath(relative), gone.where);
    return Removal::LeftAlone;
}

bool RemoveIfOurHook(const GameFolder& folder, const std::wstring& relative, const std::string& expectedDigest) {
    return RemoveOurHook(folder, relative, expectedDigest) == HookRemoval::Gone;
}

void RemovePatchFiles(const GameFolder& folder, const InstallRecord& record, bool haveRecord,
                      const ProxyDigests& digests, UninstallLeft& left) {
    const std::wstring& gameDir = folder.Path();
    const bool hookConfigIsOurs = HookConfigIsOurs(gameDir, record, haveRecord);
    RemoveProxyDll(folder, DinputName, record_key::FileDinput, digests.dinput, left);
    RemoveProxyDll(folder, DdrawName, record_key::FileDdraw, digests.ddraw, left);

    if (hookConfigIsOurs) {
        const auto it = record.find(record_key::FileHookIni);
        RemoveOrName(folder, HookIniName, record_key::FileHookIni, it == record.end() ? std::string() : it->second,
                     left);
    }
    for (const wchar_t* name : {HookPilotsIniName, HookInputIniName})
        RemoveOrName(folder, name, std::string(), std::string(), left);

    // Without a record nothing says which movie files are the patch's own.
    if (haveRecord && !RemoveRecordedMovies(folder, record, &left.record)) left.any = true;
    // The list alone says which files are the textures, record or not; one
    // that still names a file stays.
    if (!RemoveInstalledTextures(folder, nullptr)) {
        left.any = true;
        const auto it = record.find(record_key::HdTexturesBundle);
        if (it != record.end()) left.record.insert_or_assign(it->first, it->second);
    }

    if (RestoreImagehlp(folder)) LogPrint(L"Restored %ls\n", platform::DisplayPath(ImagehlpPath).c_str());
    if (folder.IsFile(ImagehlpAsidePath) && record.count(record_key::AsideImagehlp)) {
        LogError(L"warning: could not restore %ls; it stays set aside as %ls\n",
                 platform::DisplayPath(ImagehlpPath).c_str(),
                 platform::DisplayPath(folder.FullPath(ImagehlpAsidePath)).c_str());
        left.Stays(record_key::AsideImagehlp, record.at(record_key::AsideImagehlp));
    }

    RemoveHookLogs(folder, std::wstring(), left);
    HeldName logFolder;
    if (folder.Look(HookLogFolderName, logFolder) == Containment::Inside && logFolder.kind == HeldKind::Link) {
        // The hook makes a plain folder; a link was made by someone else and
        // may lead out of the game folder, so neither it nor what it leads
        // to is touched.
        LogError(L"warning: %ls is a link; left it and what it leads to in place\n",
                 folder.FullPath(HookLogFolderName).c_str());
    } else if (logFolder.kind == HeldKind::Folder) {
        // Under the name as the file system spells it.
        RemoveHookLogs(folder, logFolder.name, left);
        folder.RemoveEmptyFolder(logFolder.name);  // stays while it holds anything else
    }

    // Always removed, record or not.
    RemoveOrName(folder, WindowedShortcutName, std::string(), std::string(), left);
}

}  // namespace vt4
