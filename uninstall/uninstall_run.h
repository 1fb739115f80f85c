// The uninstall run.
#pragma once

#include <string>

#include "core/types.h"

namespace vt4 {

RunResult RunUninstall(const std::wstring& gameDir, bool confirmed);
// With `controls.assumeYes` as the confirmed flag; a dry run stops after the
// plan with RunResult::Success.
RunResult RunUninstall(const std::wstring& gameDir, const RunControls& controls);

// Deletes the file when it is missing or matches `expectedDigest` (an empty
// digest matches anything); false when the file was left in place.
bool RemoveIfOurHook(const std::wstring& path, const std::string& expectedDigest);

}  // namespace vt4
