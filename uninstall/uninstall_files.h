// What the uninstall's two halves share: the removals of the patch's files
// (uninstall_remove.h) and the restores of the backups (uninstall_restore.h).
#pragma once

#include <string>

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

}  // namespace vt4
