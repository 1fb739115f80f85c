// The uninstall's removals: every file the patch wrote, each found below the
// game folder the run holds without following a link.
#pragma once

#include <string>

#include "core/game_folder.h"
#include "core/install_record.h"
#include "uninstall/uninstall_files.h"

namespace vt4 {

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

// Deletes the file `relative` of `folder` when it matches `expectedDigest`
// (an empty digest matches anything); true when no file is there afterwards,
// false when the file was left in place (a link under the name among them).
bool RemoveIfOurHook(const GameFolder& folder, const std::wstring& relative, const std::string& expectedDigest);

}  // namespace vt4
