#include "install/install_run.h"

#include "install/install_plan.h"
#include "install/preflight.h"
#include "core/run_guard.h"
#include "core/runlog.h"

namespace vt4 {

RunResult RunInstall(const std::wstring& gameDir, bool assumeYes, const Components& components) {
    HookPayload payload;
    RunResult result = RunResult::Failed;
    if (!RunPreflight(gameDir, payload, result)) return result;

    // Held until the run returns: the plan the user confirms is still true
    // when it is applied.
    platform::FolderLock lock;
    if (!LockGameFolder(gameDir, lock)) return RunResult::Failed;
    RemoveStaleTemporaries(gameDir);

    InstallPlan plan;
    if (!PlanInstall(gameDir, components, payload, plan, result)) return result;

    if (!assumeYes && !LogConfirm(L"Apply the patch?")) {
        LogPrint(L"Aborted.\n");
        return RunResult::GameRunning;
    }
    return ApplyInstall(gameDir, payload, plan);
}

}  // namespace vt4
