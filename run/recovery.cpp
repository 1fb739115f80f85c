#include "run/recovery.h"

#include "core/paths.h"
#include "core/run_journal.h"
#include "core/runlog.h"
#include "platform/whole_files.h"
#include "run/undo.h"
#include "platform/display_path.h"

namespace vt4 {
namespace {

enum class Recovery { Undone, Finished, Failed };

Recovery Recover(const std::wstring& gameDir, const JournalContents& contents, int& reverted) {
    reverted = 0;
    if (contents.committed) {
        // The run had completed: only what it set aside is left to delete.
        if (!DropSetAside(gameDir, contents.pending)) return Recovery::Failed;
    } else if (!contents.pending.empty()) {
        RunJournal journal;
        if (!journal.Resume(gameDir, contents.validBytes)) return Recovery::Failed;
        const UndoOutcome outcome = UndoChanges(gameDir, contents.pending, UndoMode::Recovery, journal);
        journal.Abandon();
        reverted = outcome.reverted;
        if (!outcome.complete) return Recovery::Failed;
    }
    if (!RemoveUndoCopies(gameDir) || !platform::RemoveFile(JoinPath(gameDir, RunJournalName))) return Recovery::Failed;
    return contents.committed ? Recovery::Finished : Recovery::Undone;
}

}  // namespace

bool RecoverInterruptedRun(const std::wstring& gameDir) {
    const std::wstring path = JoinPath(gameDir, RunJournalName);
    JournalContents contents;
    switch (ReadRunJournal(gameDir, StepKinds(), contents)) {
        case JournalRead::Missing: return true;
        case JournalRead::Unreadable:
            LogError(
                L"error: could not read %ls, the journal of an interrupted run; it was kept and nothing was "
                L"changed\n",
                path.c_str());
            return false;
        case JournalRead::Damaged:
            // Never guessed at: undoing from a damaged journal could delete
            // what the run never wrote.
            LogError(
                L"error: %ls, the journal of an interrupted run, is damaged; it was kept and nothing was "
                L"changed\n",
                platform::DisplayPath(path).c_str());
            return false;
        case JournalRead::Read: break;
    }
    int reverted = 0;
    const Recovery recovery = Recover(gameDir, contents, reverted);
    switch (recovery) {
        case Recovery::Undone: LogPrint(L"Undid an interrupted run: %d change(s) reverted\n", reverted); return true;
        case Recovery::Finished:
            LogPrint(L"Finished the clean-up of an interrupted run that had completed\n");
            return true;
        case Recovery::Failed: break;
    }
    if (contents.committed) {
        // Nothing is undone: the run stands; only files it set aside (named
        // above) are left to delete.
        LogError(
            L"error: could not finish the clean-up of an interrupted run that had completed; %ls was kept for "
            L"the next run\n",
            path.c_str());
        return false;
    }
    LogError(L"error: could not undo the interrupted run noted in %ls; it was kept for the next run\n", path.c_str());
    return false;
}

}  // namespace vt4
