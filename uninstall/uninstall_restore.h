// The uninstall's restores: each backup the install made, moved back onto its
// name below the game folder the run holds.
#pragma once

#include "core/game_folder.h"
#include "uninstall/uninstall_files.h"

namespace vt4 {

// Puts every backup back through `folder`, each moved onto its name:
// options.ini, the two DLLs (only where the patch's DLL is gone), vt4hook.ini
// and the game's shortcut. Without `recordIsTrue` (the
// record on disk still names what was removed) vt4hook.ini's backup stays, as
// the next uninstall would take the restored file for the patch's.
void RestoreBackups(const GameFolder& folder, const ProxyDigests& digests, bool recordIsTrue, UninstallLeft& left);

}  // namespace vt4
