// The VirtualStore. Windows redirects the writes of a 32-bit program without
// a manifest (the game) below Program Files to
// %LOCALAPPDATA%\VirtualStore\<the same path>, and reads a file from there
// first: a copy of options.ini there shadows the one the patch edits, and the
// hook's files written there stay after an uninstall. So where such a copy
// exists the install gives it the same edit (with a backup of its own, noted
// in the record), status checks it, and uninstall puts it back and removes
// the hook's files there.
#pragma once

#include <string>

#include "core/change_log.h"
#include "core/install_record.h"
#include "core/run_journal.h"

namespace vt4 {

// The kind of the journal entry that keeps the copy's earlier bytes.
inline constexpr char JournalVirtualStoreOptions[] = "virtualstore-options.ini";

// The shadow folder of `gameDir` under `localAppData`: for a folder below
// "<drive>:\Program Files" or "<drive>:\Program Files (x86)" (letter case
// aside), <localAppData>\VirtualStore\<the path below the drive>; empty for
// any other folder and when `localAppData` is empty.
std::wstring VirtualStoreFolderFor(const std::wstring& gameDir, const std::wstring& localAppData);

// The same with the user's %LOCALAPPDATA%; empty where it is not set.
std::wstring VirtualStoreFolder(const std::wstring& gameDir);

// The shadow copy of options.ini, when there is one; empty otherwise.
std::wstring ShadowOptionsIni(const std::wstring& gameDir);

// The plan's line, when there is a shadow copy.
void PrintVirtualStorePlan(const std::wstring& gameDir);

// Gives the shadow copy the edit the install gives options.ini (force mode on
// a first install, repair mode on an update): backed up first unless a backup
// is there already, its earlier bytes kept in the journal for the rollback,
// and noted in `record`. True when there is no copy. False after an "error: "
// line when the copy cannot be changed.
bool ApplyVirtualStoreOptions(const std::wstring& gameDir, bool repair, ChangeLog& changes, InstallRecord& record);

// Undoes a journal entry of JournalVirtualStoreOptions: writes the kept bytes
// back into the shadow copy of `gameDir` (never to a path the entry names).
bool UndoJournaledVirtualStore(const std::wstring& gameDir, const JournalEntry& entry, bool& changed);

// Uninstall: the shadow copy comes back from its backup, and the hook's files
// in the shadow folder go ("vt4hook-pilots.ini", "vt4hook-input.ini",
// "vt4hook-*.log", there and in its "vt4hook-logs").
void RestoreVirtualStore(const std::wstring& gameDir);

// Status: a shadow copy whose display settings the install did not give it;
// the number of problems (0 or 1).
int CheckVirtualStore(const std::wstring& gameDir, const InstallRecord& record);

}  // namespace vt4
