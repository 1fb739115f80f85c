/*
 * Settles what an earlier, interrupted run left behind, using the journal in the game folder. The
 * journal is read first and replayed only if it was read whole. The result is true when there was
 * no journal, or when the replay undid the run or finished its clean-up; each failure is logged
 * and gives false.
 */
#include "gamecfg/interrupted_run.h"

#include "core/paths.h"
#include "core/run_journal.h"
#include "core/runlog.h"
#include "gamecfg/wine_overrides.h"

namespace vt4 {

bool RecoverInterruptedRun(const std::wstring& gameDir) {
    const std::wstring path = JoinPath(gameDir, RunJournalName);
    JournalContents contents;
    switch (ReadRunJournal(gameDir, {JournalWineRegistry, JournalWineUserReg}, contents)) {
        case JournalRead::Missing:
            return true;
        case JournalRead::Unreadable:
            LogError(L"error: could not read %ls, the journal of an interrupted run; it was kept and nothing was "
                     L"changed\n",
                     path.c_str());
            return false;
        case JournalRead::Damaged:
            // Never guessed at: undoing from a damaged journal could delete
            // what the run never wrote.
            LogError(L"error: %ls, the journal of an interrupted run, is damaged; it was kept and nothing was "
                     L"changed\n",
                     path.c_str());
            return false;
        case JournalRead::Read:
            break;
    }
    int reverted = 0;
    // UndoJournaledOverrides is handed over as a callback, so the replay can revert Wine overrides
    // without this function handling them.
    switch (ReplayRunJournal(gameDir, contents, UndoJournaledOverrides, reverted)) {
        case ReplayResult::Undone:
            LogPrint(L"Undid an interrupted run: %d change(s) reverted\n", reverted);
            return true;
        case ReplayResult::Finished:
            LogPrint(L"Finished the clean-up of an interrupted run that had completed\n");
            return true;
        case ReplayResult::Failed:
            // Leaves only the switch, to reach the error below.
            break;
    }
    LogError(L"error: could not undo the interrupted run noted in %ls; it was kept for the next run\n",
             path.c_str());
    return false;
}

}  // namespace vt4
