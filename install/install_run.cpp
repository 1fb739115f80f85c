#include "install/install_run.h"

#include "install/install_apply.h"
#include "install/install_plan.h"
#include "install/preflight.h"
#include "core/runlog.h"
#include "platform/locations.h"
#include "run/prologue.h"

namespace vt4 {

namespace {

RunResult RunInstallSteps(const std::wstring& gameDir, const Components& components, const RunControls& controls) {
    HookPayload payload;
    RunResult result = RunResult::Failed;
    if (!RunPreflight(gameDir, payload, result, controls.foundNote)) return result;

    platform::FolderLock lock;
    if (!PrepareFolder(gameDir, controls, lock)) return RunResult::Failed;

    InstallPlan plan;
    const std::wstring searchDir = controls.bundleDir.empty() ? platform::ModuleDirectory() : controls.bundleDir;
    if (!PlanInstall(gameDir, components, searchDir, controls.winePrefix, payload, plan, result, controls.bundleSearch))
        return result;
    plan.launcher = controls.launcher;
    if (!GoAhead(controls, L"Apply the patch?", result)) return result;
    return ApplyInstall(gameDir, payload, plan);
}

}  // namespace

RunResult RunInstall(const std::wstring& gameDir, const Components& components, const RunControls& controls) {
    const RunEventsScope events(controls.events);
    // An exception before the apply phase has changed nothing; the apply
    // phase catches its own and rolls back.
    try {
        return RunInstallSteps(gameDir, components, controls);
    } catch (...) {
        LogUnexpectedFailure();
        return RunResult::Failed;
    }
}

}  // namespace vt4
