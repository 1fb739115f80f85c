#include "install/install_run.h"

#include "install/install_plan.h"
#include "install/preflight.h"
#include "core/run_guard.h"
#include "core/runlog.h"
#include "gamecfg/interrupted_run.h"
#include "platform/locations.h"

namespace vt4 {

namespace {

RunResult RunInstallSteps(const std::wstring& gameDir, bool assumeYes, const Components& components,
                          const std::wstring& bundleDir) {
    HookPayload payload;
    RunResult result = RunResult::Failed;
    if (!RunPreflight(gameDir, payload, result)) return result;

    // Held until the run returns: the plan the user confirms is still true
    // when it is applied.
    platform::FolderLock lock;
    if (!LockGameFolder(gameDir, lock)) return RunResult::Failed;
    RemoveStaleTemporaries(gameDir);
    if (!RecoverInterruptedRun(gameDir)) return RunResult::Failed;

    InstallPlan plan;
    const std::wstring searchDir = bundleDir.empty() ? platform::ModuleDirectory() : bundleDir;
    if (!PlanInstall(gameDir, components, searchDir, payload, plan, result)) return result;

    if (!assumeYes && !LogConfirm(L"Apply the patch?")) {
        LogPrint(L"Aborted.\n");
        return RunResult::GameRunning;
    }
    return ApplyInstall(gameDir, payload, plan);
}

}  // namespace

RunResult RunInstall(const std::wstring& gameDir, bool assumeYes, const Components& components,
                     const std::wstring& bundleDir) {
    // An exception before the apply phase has changed nothing; the apply
    // phase catches its own and rolls back.
    try {
        return RunInstallSteps(gameDir, assumeYes, components, bundleDir);
    } catch (...) {
        LogUnexpectedFailure();
        return RunResult::Failed;
    }
}

}  // namespace vt4
