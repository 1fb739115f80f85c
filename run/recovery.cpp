#include "run/recovery.h"

#include "core/game_folder.h"
#include "core/run_journal.h"
#include "core/runlog.h"
#include "run/interrupted_run.h"
#include "run/undo.h"

namespace vt4 {
namespace {

enum class Recovery { Undone, Finished, Failed };

// The journal's entries are read from its file as they are needed, never
// held all at once: a run cut short may have noted a million files.
Recovery Recover(const std::wstring& gameDir, const JournalLayout& layout, int& reverted) {
    reverted = 0;
    if (layout.committed || layout.pending > 0) {
        RunJournal journal;
        if (!journal.Resume(gameDir, layout.validBytes, StepKinds())) return Recovery::Failed;
        bool done = true;
        if (layout.committed) {
            // The run had completed: only what it set aside is left to delete.
            done = DropSetAside(gameDir, journal);
        } else {
            const UndoOutcome outcome = UndoChanges(gameDir, layout, UndoMode::Recovery, journal);
            reverted = outcome.reverted;
            done = outcome.complete;
        }
        journal.Abandon();
        if (!done) return Recovery::Failed;
    }
    GameFolder folder;
    if (!folder.Open(gameDir, nullptr) || !RemoveRunJournal(folder)) return Recovery::Failed;
    return layout.committed ? Recovery::Finished : Recovery::Undone;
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
    switch (Recover(gameDir, run.layout, reverted)) {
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
