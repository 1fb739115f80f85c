// The install run: preflight, plan, confirmation and apply.
#pragma once

#include <string>

#include "core/types.h"

namespace vt4 {

// `gameDir` is an absolute path, used unchanged in messages and the record.
// Without `assumeYes` the plan is confirmed on the run log's prompt.
// Texture bundles are looked for in `bundleDir`, by default the folder of the
// running program.
RunResult RunInstall(const std::wstring& gameDir, bool assumeYes, const Components& components,
                     const std::wstring& bundleDir = std::wstring());

}  // namespace vt4
