// The apply phase of an install run: the plan made, in a fixed order.
#pragma once

#include <string>

#include "core/types.h"
#include "install/install_plan.h"

namespace vt4 {

// Applies the plan; rolls back and fails when a required step fails.
RunResult ApplyInstall(const std::wstring& gameDir, const HookPayload& payload, const InstallPlan& plan);

}  // namespace vt4
