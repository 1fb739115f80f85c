// The status check: does the folder hold the supported release, is the patch
// installed, and is every file its install record vouches for still as the
// install left it. It changes nothing.
#pragma once

#include <string>

namespace vt4 {

enum class StatusResult : int {
    AsRecorded = 0,        // also: the patch is not installed
    ChangedOrMissing = 1,  // a recorded file differs or is gone
    NotSupported = 2,      // not the supported release (or no game folder)
};

// `foundNote` follows the header, as for the runs.
StatusResult RunStatus(const std::wstring& gameDir, const std::wstring& foundNote = std::wstring());

}  // namespace vt4
