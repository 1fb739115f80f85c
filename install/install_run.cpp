#include "install/install_run.h"

#include "install/install_plan.h"
#include "install/preflight.h"
#include "core/runlog.h"

namespace vt4 {

RunResult RunInstall(const std::wstring& gameDir, bool assumeYes, const Components& components) {
    RunControls controls;
    controls.assumeYes = assumeYes;
    return RunInstall(gameDir, components, controls);
}

RunResult RunInstall(const std::wstring& gameDir, const Components& components, const RunControls& controls) {
    HookPayload payload;
    RunResult result = RunResult::Failed;
    if (!RunPreflight(gameDir, payload, result, controls.foundNote)) return result;

    InstallPlan plan;
    if (!PlanInstall(gameDir, components, payload, plan, result)) return result;
    if (controls.dryRun) {
        LogPrint(L"Dry run: nothing was changed.\n");
        return RunResult::Success;
    }

    if (!controls.assumeYes && !LogConfirm(L"Apply the patch?")) {
        LogPrint(L"Aborted.\n");
        return RunResult::GameRunning;
    }
    return ApplyInstall(gameDir, payload, plan);
}

}  // namespace vt4
