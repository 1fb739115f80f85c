#include "install/install_run.h"

#include "install/install_plan.h"
#include "install/preflight.h"
#include "core/run_guard.h"
#include "core/runlog.h"
#include "gamecfg/interrupted_run.h"
#include "platform/locations.h"

namespace vt4 {

namespace {

RunResult RunInstallSteps(const std::wstring& gameDir, const Components& components, const RunControls& controls) {
    HookPayload payload;
    RunResult result = RunResult::Failed;
    if (!RunPreflight(gameDir, payload, result, controls.foundNote)) return result;

    // Held until the run returns: the plan the user confirms is still true
    // when it is applied.
    platform::FolderLock lock;
    if (!LockGameFolder(gameDir, lock)) return RunResult::Failed;
    // A dry run changes nothing, not even what an earlier run left behind:
    // a run cut short is undone only by a run that goes on to change things.
    if (!controls.dryRun) {
        RemoveStaleTemporaries(gameDir);
        if (!RecoverInterruptedRun(gameDir)) return RunResult::Failed;
    }

    InstallPlan plan;
    const std::wstring searchDir = controls.bundleDir.empty() ? platform::ModuleDirectory() : controls.bundleDir;
    if (!PlanInstall(gameDir, components, searchDir, controls.winePrefix, payload, plan, result)) return result;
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

}  // namespace

RunResult RunInstall(const std::wstring& gameDir, const Components& components, const RunControls& controls) {
    // An exception before the apply phase has changed nothing; the apply
    // phase catches its own and rolls back.
    try {
        return RunInstallSteps(gameDir, components, controls);
    } catch (...) {
        LogUnexpectedFailure();
        return RunResult::Failed;
    }
}

RunResult RunInstall(const std::wstring& gameDir, bool assumeYes, const Components& components,
                     const std::wstring& bundleDir) {
    RunControls controls;
    controls.assumeYes = assumeYes;
    controls.bundleDir = bundleDir;
    return RunInstall(gameDir, components, controls);
}

}  // namespace vt4
