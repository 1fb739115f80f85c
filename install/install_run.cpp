#include "install/install_run.h"

#include "install/install_plan.h"
#include "install/preflight.h"
#include "core/run_guard.h"
#include "core/runlog.h"
#include "gamecfg/interrupted_run.h"
#include "gamecfg/unfinished_run.h"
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
    // A dry run changes nothing, not even the lock file or what an earlier
    // run left behind (it also works in a folder the user may only read): a
    // run cut short is undone only by a run that goes on to change things,
    // and a dry run only reports it.
    if (controls.dryRun) {
        if (ReportUnfinishedRun(gameDir, FindUnfinishedRun(gameDir))) return RunResult::Failed;
    } else {
        if (!LockGameFolder(gameDir, lock)) return RunResult::Failed;
        RemoveStaleTemporaries(gameDir);
        if (!RecoverInterruptedRun(gameDir)) return RunResult::Failed;
    }

    InstallPlan plan;
    const std::wstring searchDir = controls.bundleDir.empty() ? platform::ModuleDirectory() : controls.bundleDir;
    if (!PlanInstall(gameDir, components, searchDir, payload, plan, result, controls.bundleSearch)) return result;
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
