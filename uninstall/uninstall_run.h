// The uninstall run.
#pragma once

#include <string>

#include "core/types.h"

namespace vt4 {

class GameFolder;

RunResult RunUninstall(const std::wstring& gameDir, bool confirmed);
// With `controls.assumeYes` as the confirmed flag; a dry run stops after the
// plan with RunResult::Success.
RunResult RunUninstall(const std::wstring& gameDir, const RunControls& controls);

// Deletes the file `relative` of `folder` when it matches `expectedDigest`
// (an empty digest matches anything); true when no file is there afterwards,
// false when the file was left in place (a link under the name among them).
bool RemoveIfOurHook(const GameFolder& folder, const std::wstring& relative, const std::string& expectedDigest);

}  // namespace vt4
