// Names of the files the uninstall run removes and restores, and its two
// halves: the removals and the restores of the backups.
#pragma once

#include <string>

#include "core/install_record.h"

namespace vt4 {

// The digests the two proxy DLLs must still have to count as the patch's own.
struct ProxyDigests {
    std::string dinput;
    std::string ddraw;
};

// Everything the patch wrote, in order: the proxy DLLs, the hook's files, the
// recorded movies (only with `haveRecord`), the set-aside library back in
// place, the hook's logs and the windowed shortcut.
void RemovePatchFiles(const std::wstring& gameDir, const InstallRecord& record, bool haveRecord,
                      const ProxyDigests& digests);

// Puts every backup back: options.ini, the two DLLs (only where the patch's DLL
// is gone), vt4hook.ini and the game's shortcut.
void RestoreBackups(const std::wstring& gameDir, const ProxyDigests& digests);

}  // namespace vt4
