/*
 * Finds the VirtualStore folder that mirrors the game folder and carries the options.ini edit, its
 * undoing and the cleanup over to it. The functions start from the game folder and derive the
 * mirror path afresh, and an empty path tells them there is nothing to do. An install saves the
 * copy's bytes in the journal, then makes a backup, edits and fills the record, in that order. A
 * rollback reads the journal's bytes, an uninstall the backup, and the status check the record.
 */
#include "gamecfg/virtual_store.h"

#include <vector>

#include "core/file_names.h"
#include "core/game_folder.h"
#include "core/paths.h"
#include "core/record_keys.h"
#include "core/runlog.h"
#include "core/text.h"
#include "gamecfg/options_ini.h"
#include "gamecfg/outside_file.h"
#include "platform/directories.h"
#include "platform/locations.h"
#include "platform/whole_files.h"

namespace vt4 {
namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// The folders below which the system virtualizes a program's writes
// (`belowDrive` with backslashes only).
bool BelowProgramFiles(const std::wstring& belowDrive) {
    // The character after the name decides: "\Program Files (x86)\VT4" starts with the first name
    // too, but a space follows there, so only the second one matches. "\Program FilesOld" matches
    // neither.
    for (const wchar_t* folder : {L"\\Program Files", L"\\Program Files (x86)"}) {
        const std::wstring name = folder;
        if (StartsWithIgnoringCase(belowDrive, name) &&
            (belowDrive.size() == name.size() || IsSeparator(belowDrive[name.size()])))
            return true;
    }
    return false;
}

void RemoveIfFile(const std::wstring& path) {
    if (IsFile(path)) RemoveOutsideFile(path);
}

// A folder whose name fits the pattern is skipped, and a listing that fails ends the cleanup
// without a message.
void RemoveHookLogs(const std::wstring& folder) {
    std::vector<platform::DirEntry> entries;
    if (!platform::ListDirectory(JoinPath(folder, HookLogPattern), entries)) return;
    for (const platform::DirEntry& entry : entries)
        if (!entry.isDirectory) RemoveOutsideFile(JoinPath(folder, entry.name));
}

}  // namespace

std::wstring VirtualStoreFolderFor(const std::wstring& gameDir, const std::wstring& localAppData) {
    // Only a full path with a drive letter passes, "C:\" being the shortest. A network path fails
    // on its second character, a relative one such as "C:game" on its third.
    if (localAppData.empty() || gameDir.size() < 3 || gameDir[1] != L':' || !IsSeparator(gameDir[2])) return {};
    const wchar_t drive = AsciiLower(gameDir[0]);
    if (drive < L'a' || drive > L'z') return {};
    // The leading separator stays in: "C:/Program Files/VT4/" becomes "\Program Files\VT4" once
    // the slashes are turned and the last one is dropped.
    std::wstring belowDrive = gameDir.substr(2);
    for (wchar_t& c : belowDrive)
        if (c == L'/') c = L'\\';
    while (belowDrive.size() > 1 && belowDrive.back() == L'\\') belowDrive.pop_back();
    if (!BelowProgramFiles(belowDrive)) return {};
    // Plain concatenation is enough, as belowDrive still begins with its backslash.
    return JoinPath(localAppData, L"VirtualStore") + belowDrive;
}

std::wstring VirtualStoreFolder(const std::wstring& gameDir) {
    std::wstring localAppData;
    if (!platform::GetEnvVar(L"LOCALAPPDATA", localAppData)) return {};
    return VirtualStoreFolderFor(gameDir, localAppData);
}

// Empty both for a folder that has no mirror and for a mirror without options.ini; callers treat
// the two alike.
std::wstring ShadowOptionsIni(const std::wstring& gameDir) {
    const std::wstring folder = VirtualStoreFolder(gameDir);
    if (folder.empty()) return {};
    const std::wstring path = JoinPath(folder, OptionsIniName);
    return IsFile(path) ? path : std::wstring();
}

void PrintVirtualStorePlan(const std::wstring& gameDir) {
    const std::wstring shadow = ShadowOptionsIni(gameDir);
    if (shadow.empty()) return;
    LogPrint(L"  - give the same options.ini edit to its VirtualStore copy, which the game reads first (%ls)\n",
             shadow.c_str());
}

bool ApplyVirtualStoreOptions(const std::wstring& gameDir, bool repair, ChangeLog& changes, InstallRecord& record) {
    const std::wstring shadow = ShadowOptionsIni(gameDir);
    if (shadow.empty()) return true;
    const std::wstring folder = VirtualStoreFolder(gameDir);
    const std::wstring backup = shadow + BackupSuffix;
    platform::Bytes earlier;
    std::string copyName;
    // The earlier bytes are kept in the journal before anything changes; the
    // backup is the uninstall's and stays after a rollback, as the game
    // folder's backups do.
    if (!platform::ReadWholeFile(shadow, earlier) || !changes.KeepBytes(earlier, copyName) ||
        !changes.RegistryEdit(JournalVirtualStoreOptions, {copyName})) {
        LogError(L"error: could not read %ls\n", shadow.c_str());
        return false;
    }
    // An existing backup is kept. On a second install the copy already holds the patch's edit, and
    // backing that up would lose the bytes the uninstall has to bring back.
    if (!IsFile(backup) && !CopyOutsideFile(shadow, backup, true)) {
        LogError(L"error: could not back up %ls\n", shadow.c_str());
        return false;
    }
    // The journal keeps the copy's earlier bytes already (above), so the
    // edit is made unnoted, relative to the copy's folder held open.
    GameFolder store;
    // This text is reported when Open fails, because UpdateOptionsIni is then never called to give
    // its own.
    std::wstring error = L"could not open its folder";
    int repaired = 0;
    if (!store.Open(folder, nullptr) || !UpdateOptionsIni(store, repair, error, repair ? &repaired : nullptr)) {
        LogError(L"error: %ls (%ls)\n", error.c_str(), shadow.c_str());
        return false;
    }
    // Noted only after the edit succeeded, since CheckVirtualStore takes the key's presence as
    // proof of it.
    record[record_key::VirtualStoreOptions] = WideToUtf8(shadow);
    return true;
}

// False means the entry was refused or could not be undone. True with `changed` false means there
// was nothing to write.
bool UndoJournaledVirtualStore(const std::wstring& gameDir, const JournalEntry& entry, bool& changed) {
    changed = false;
    if (entry.kind != JournalVirtualStoreOptions || entry.fields.size() != 1) return false;
    // The kept copy lies in the game folder under the journal's own name.
    const std::wstring copyName = Utf8ToWide(entry.fields[0]);
    // The name is joined to the game folder below, so it may hold no separator or colon: "..\x" or
    // "D:x" could lead out of that folder.
    if (copyName.rfind(UndoCopyPrefix, 0) != 0 || copyName.find_first_of(L"\\/:") != std::wstring::npos) return false;
    const std::wstring shadow = ShadowOptionsIni(gameDir);
    if (shadow.empty()) return true;  // nothing there to put back
    platform::Bytes earlier;
    if (!platform::ReadWholeFile(JoinPath(gameDir, copyName), earlier)) return false;
    platform::Bytes now;
    // Equal bytes mean the edit was not made or is already undone, so a repeated rollback writes
    // nothing.
    if (platform::ReadWholeFile(shadow, now) && now == earlier) return true;
    if (!ReplaceOutsideFile(shadow, earlier.data(), earlier.size())) return false;
    changed = true;
    return true;
}

void RestoreVirtualStore(const std::wstring& gameDir) {
    const std::wstring folder = VirtualStoreFolder(gameDir);
    if (folder.empty() || !IsDirectory(folder)) return;
    RemoveIfFile(JoinPath(folder, HookPilotsIniName));
    RemoveIfFile(JoinPath(folder, HookInputIniName));
    RemoveHookLogs(folder);
    // The logs go first, because the folder is removed only when empty; other files in it keep it.
    const std::wstring logFolder = JoinPath(folder, HookLogFolderName);
    if (IsDirectory(logFolder)) {
        RemoveHookLogs(logFolder);
        RemoveEmptyOutsideFolder(logFolder);
    }
    // Built without asking whether the copy still exists: the backup alone decides whether a
    // restore is tried.
    const std::wstring shadow = JoinPath(folder, OptionsIniName);
    const std::wstring backup = shadow + BackupSuffix;
    if (!IsFile(backup)) return;
    // The backup is deleted only after the copy back succeeded, so a failed restore can be tried
    // again.
    if (CopyOutsideFile(backup, shadow, true) && RemoveOutsideFile(backup))
        LogPrint(L"Restored the VirtualStore copy of options.ini\n");
    else LogError(L"warning: could not restore %ls\n", shadow.c_str());
}

int CheckVirtualStore(const std::wstring& gameDir, const InstallRecord& record) {
    const std::wstring shadow = ShadowOptionsIni(gameDir);
    if (shadow.empty()) return 0;
    if (record.count(record_key::VirtualStoreOptions) > 0) {
        LogPrint(L"VirtualStore copy of options.ini: edited by the install (%ls)\n", shadow.c_str());
        return 0;
    }
    LogError(L"warning: %ls shadows the game's options.ini and was not edited by the install; install again\n",
             shadow.c_str());
    return 1;
}

}  // namespace vt4
