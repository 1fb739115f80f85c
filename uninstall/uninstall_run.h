// The uninstall run.
#pragma once

#include <string>

#include "core/types.h"

namespace vt4 {

RunResult RunUninstall(const std::wstring& gameDir, bool confirmed);
// With `controls.assumeYes` as the confirmed flag; a dry run stops after the
// plan with RunResult::Success.
RunResult RunUninstall(const std::wstring& gameDir, const RunControls& controls);

}  // namespace vt4
