// The install run: preflight, plan, confirmation and apply.
#pragma once

#include <string>

#include "core/types.h"

namespace vt4 {

// `gameDir` is an absolute path, used unchanged in messages and the record.
// Without `controls.assumeYes` the plan is confirmed on the run log's prompt;
// a dry run stops after the plan with RunResult::Success, having changed
// nothing. Texture bundles are looked for in `controls.bundleDir`, by default
// the folder of the running program.
RunResult RunInstall(const std::wstring& gameDir, const Components& components, const RunControls& controls);

}  // namespace vt4
