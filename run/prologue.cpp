#include "run/prologue.h"

#include "core/run_guard.h"
#include "core/runlog.h"
#include "run/recovery.h"

namespace vt4 {

bool PrepareFolder(const std::wstring& gameDir, const RunControls& controls, platform::FolderLock& lock) {
    if (!LockGameFolder(gameDir, lock)) return false;
    // A dry run changes nothing, not even what an earlier run left behind:
    // a run cut short is undone only by a run that goes on to change things.
    if (controls.dryRun) return true;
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
