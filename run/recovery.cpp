#include "run/recovery.h"

#include "core/game_folder.h"
#include "core/run_journal.h"
#include "core/runlog.h"
#include "run/interrupted_run.h"
#include "run/undo.h"

namespace vt4 {
namespace {

enum class Recovery { Undone, Finished, Failed };

Recovery Recover(const std::wstring& gameDir, const RunCutShort& run, int& reverted) {
    reverted = 0;
    const bool completed = run.state == RunCutShort::State::CleanUpOnly;
    const JournalContents& contents = run.contents;
    if (completed) {
        // The run had completed: only what it set aside is left to delete.
        if (!DropSetAside(gameDir, contents.pending)) return Recovery::Failed;
    } else if (run.changes > 0) {
        RunJournal journal;
        if (!journal.Resume(gameDir, contents.validBytes)) return Recovery::Failed;
        const UndoOutcome outcome = UndoChanges(gameDir, contents.pending, UndoMode::Recovery, journal);
        journal.Abandon();
        reverted = outcome.reverted;
        if (!outcome.complete) return Recovery::Failed;
    }
    GameFolder folder;
    if (!folder.Open(gameDir, nullptr) || !RemoveRunJournal(folder)) return Recovery::Failed;
    return completed ? Recovery::Finished : Recovery::Undone;
}

}  // namespace

bool RecoverInterruptedRun(const std::wstring& gameDir) {
    const RunCutShort run = Inspect(gameDir);
    switch (run.state) {
        case RunCutShort::State::None: return true;
        case RunCutShort::State::Unreadable:
            LogError(
                L"error: could not read %ls, the journal of an interrupted run; it was kept and nothing was "
                L"changed\n",
                run.journal.c_str());
            return false;
        case RunCutShort::State::Damaged:
            // Never guessed at: undoing from a damaged journal could delete
            // what the run never wrote.
            LogError(
                L"error: %ls, the journal of an interrupted run, is damaged; it was kept and nothing was "
                L"changed\n",
                run.journal.c_str());
            return false;
        case RunCutShort::State::Pending:
        case RunCutShort::State::CleanUpOnly: break;
    }
    int reverted = 0;
    switch (Recover(gameDir, run, reverted)) {
        case Recovery::Undone: LogPrint(L"Undid an interrupted run: %d change(s) reverted\n", reverted); return true;
        case Recovery::Finished:
            LogPrint(L"Finished the clean-up of an interrupted run that had completed\n");
            return true;
        case Recovery::Failed: break;
    }
    if (run.state == RunCutShort::State::CleanUpOnly) {
        // Nothing is undone: the run stands; only files it set aside (named
        // above) are left to delete.
        LogError(
            L"error: could not finish the clean-up of an interrupted run that had completed; %ls was kept for "
            L"the next run\n",
            run.journal.c_str());
        return false;
    }
    LogError(L"error: could not undo the interrupted run noted in %ls; it was kept for the next run\n",
             run.journal.c_str());
    return false;
}

}  // namespace vt4
