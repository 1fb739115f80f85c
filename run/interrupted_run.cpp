/*
 * Turns the outcome of reading a game folder's journal into one state that callers branch on, and
 * words that state as an error line. Inspect fills the record and logs nothing itself;
 * ReportInterruptedRun works from that record alone and does not read the journal again.
 */
#include "run/interrupted_run.h"

#include "core/file_names.h"
#include "core/paths.h"
#include "core/runlog.h"
#include "platform/display_path.h"
#include "run/undo.h"

namespace vt4 {

RunCutShort Inspect(const std::wstring& gameDir) {
    using State = RunCutShort::State;
    RunCutShort run;
    run.journal = platform::DisplayPath(JoinPath(gameDir, RunJournalName));
    switch (ReadForUndo(gameDir, run.layout)) {
        case JournalRead::Missing: run.state = State::None; break;
        case JournalRead::Unreadable: run.state = State::Unreadable; break;
        case JournalRead::Damaged: run.state = State::Damaged; break;
        case JournalRead::Read: run.state = run.layout.committed ? State::CleanUpOnly : State::Pending; break;
    }
    // Whatever a failed read left in the layout is dropped, so entry positions go out only with a
    // journal that was read whole.
    if (run.state == State::Pending || run.state == State::CleanUpOnly) run.changes = run.layout.pending;
    else run.layout = JournalLayout{};
    return run;
}

// PrepareFolder negates this result: a reported run ends the dry run there.
bool ReportInterruptedRun(const RunCutShort& run) {
    if (!run) return false;
    if (run.Stops()) {
        LogError(
            L"error: %ls, the journal of an interrupted run, is damaged or cannot be read; every install "
            L"and uninstall stops until the game folder is put right by hand and the journal deleted\n",
            run.journal.c_str());
    } else {
        LogError(
            L"error: a run was cut short here (its journal %ls is there); the next install or uninstall "
            L"undoes it first\n",
            run.journal.c_str());
    }
    return true;
}

}  // namespace vt4
