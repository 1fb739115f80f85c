// What the install and the uninstall run do alike around their plan: before
// it, the folder's lock, the stale temporary files and an interrupted run;
// after it, the dry run's end and the confirmation.
#pragma once

#include <string>

#include "core/types.h"
#include "platform/locks.h"

namespace vt4 {

// Takes the folder's lock into `lock` (held until the run returns, so that
// the plan the user confirms is still true when it is applied), removes what
// an earlier run left behind and undoes a run that was cut short. A dry run
// changes nothing: it takes no lock and only reports a run cut short. False,
// with the error printed, when the run must stop.
bool PrepareFolder(const std::wstring& gameDir, const RunControls& controls, platform::FolderLock& lock);

// After the plan: true when the run goes on to change the folder. False for a
// dry run ("Dry run: nothing was changed.", RunResult::Success) and for a
// plan the user declined on `question` ("Aborted.", RunResult::GameRunning);
// `result` then holds the run's result.
bool GoAhead(const RunControls& controls, const wchar_t* question, RunResult& result);

}  // namespace vt4
