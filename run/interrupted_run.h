// A run that was cut short (killed, the machine gone down) while it changed
// the game folder, as its journal (core/run_journal.h) shows it. One look
// serves every caller: the recovery before a run that changes the folder
// (run/recovery.h) acts on it; status, the dry runs and the window only
// report it, changing nothing.
#pragma once

#include <cstddef>
#include <string>

#include "core/run_journal.h"

namespace vt4 {

struct RunCutShort {
    enum class State {
        None,         // no journal in the game folder
        Pending,      // a run cut short while it changed the folder: the next run undoes it
        CleanUpOnly,  // a run cut short after it had completed: only its clean-up is left
        Unreadable,   // a journal that cannot be read: every run stops, nothing is changed
        Damaged,      // a journal that fails its checks: every run stops, nothing is changed
    };
    State state = State::None;
    // The changes noted and not yet undone (Pending, CleanUpOnly).
    std::size_t changes = 0;
    // The journal's path as messages show it.
    std::wstring journal;
    // Where the entries lie in the journal, for the undo to read them back
    // (Pending, CleanUpOnly); no entry is held.
    JournalLayout layout;

    explicit operator bool() const { return state != State::None; }
    // Whether every run must stop at it until the folder is put right by hand.
    bool Stops() const { return state == State::Unreadable || state == State::Damaged; }
};

// Reads the journal of the game folder, changing nothing, with the kinds of
// entries every step notes (StepKinds, run/undo.h).
RunCutShort Inspect(const std::wstring& gameDir);

// What a run that goes on to change the folder would do about `run`, as an
// error line, for a look that changes nothing (status, the dry runs); true
// when there was something to report.
bool ReportInterruptedRun(const RunCutShort& run);

}  // namespace vt4
