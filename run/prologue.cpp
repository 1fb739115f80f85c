#include "run/prologue.h"

#include "core/run_guard.h"
#include "core/runlog.h"
#include "run/interrupted_run.h"
#include "run/recovery.h"

namespace vt4 {

bool PrepareFolder(const std::wstring& gameDir, const RunControls& controls, platform::FolderLock& lock) {
    // A dry run changes nothing, not even the lock file or what an earlier
    // run left behind (it also works in a folder the user may only read): a
    // run cut short is undone only by a run that goes on to change things,
    // and a dry run only reports it.
    if (controls.dryRun) return !ReportInterruptedRun(Inspect(gameDir));
    if (!LockGameFolder(gameDir, lock)) return false;
    RemoveStaleTemporaries(gameDir);
    return RecoverInterruptedRun(gameDir);
}

bool GoAhead(const RunControls& controls, const wchar_t* question, RunResult& result) {
    if (controls.dryRun) {
        LogPrint(L"Dry run: nothing was changed.\n");
        result = RunResult::Success;
        return false;
    }
    if (!controls.assumeYes && !LogConfirm(question)) {
        LogPrint(L"Aborted.\n");
        result = RunResult::GameRunning;
        return false;
    }
    return true;
}

}  // namespace vt4
