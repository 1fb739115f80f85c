// The install run: preflight, plan, confirmation and apply.
#pragma once

#include <string>

#include "core/types.h"

namespace vt4 {

// `gameDir` is an absolute path, used unchanged in messages and the record.
// Without `assumeYes` the plan is confirmed on the run log's prompt.
RunResult RunInstall(const std::wstring& gameDir, bool assumeYes, const Components& components);
RunResult RunInstall(const std::wstring& gameDir, const Components& components, const RunControls& controls);

}  // namespace vt4
