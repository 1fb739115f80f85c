// Names of the files the uninstall run removes and restores, and its two
// halves: the removals and the restores of the backups.
#pragma once

#include <string>

#include "core/game_folder.h"
#include "core/install_record.h"

namespace vt4 {

// The digests the two proxy DLLs must still have to count as the patch's own.
struct ProxyDigests {
    std::string dinput;
    std::string ddraw;
};

// What an uninstall could not do: each file that stays has been named in a
// warning; `record` holds the record's entries that still name those of them
// a record must name for a later uninstall to find them.
struct UninstallLeft {
    bool any = false;
    InstallRecord record;
    void Stays(const std::string& key, const std::string& value) {
        any = true;
        if (!key.empty()) record.insert_or_assign(key, value);
    }
};

// Warns that `path`, still the patch's, could not be removed and stays.
void WarnStays(const std::wstring& path);

// What became of a name of the patch's files that the uninstall removes.
enum class Removal {
    Gone,       // deleted, or no file was there (a folder under the name is none)
    LeftAlone,  // a link, a special file or a file of two names: not a file the
                // patch made, so it stays, named in a "left ... alone" warning
    Stays,      // the patch's file could not be deleted (read-only, held open)
};

// Deletes the file `relative` of `folder` when it is there, found without
// following a link; a name left alone has been named. Whoever knows what a
// file that stays means for the record names it (WarnStays).
Removal RemoveIfThere(const GameFolder& folder, const std::wstring& relative);

// Everything the patch wrote, in order: the proxy DLLs, the hook's files, the
// recorded movies (only with `haveRecord`), the set-aside library back in
// place, the hook's logs and the windowed shortcut. The textures go through
// `folder`, the game folder the run holds (it notes nothing: the uninstall
// keeps no journal).
void RemovePatchFiles(const GameFolder& folder, const InstallRecord& record, bool haveRecord,
                      const ProxyDigests& digests, UninstallLeft& left);

// Puts every backup back through `folder`, each moved onto its name:
// options.ini, the two DLLs (only where the patch's DLL is gone), vt4hook.ini
// and the game's shortcut. Without `recordIsTrue` (the
// record on disk still names what was removed) vt4hook.ini's backup stays, as
// the next uninstall would take the restored file for the patch's.
void RestoreBackups(const GameFolder& folder, const ProxyDigests& digests, bool recordIsTrue, UninstallLeft& left);

}  // namespace vt4
