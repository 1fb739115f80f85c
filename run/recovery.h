// A run that was cut short (killed, the machine gone down) while it changed
// the game folder: the next run undoes it from its journal before it does
// anything else, from its journal (core/run_journal.h) as Inspect
// (run/interrupted_run.h) reads it.
#pragma once

#include <string>

namespace vt4 {

// With the folder's lock held: undoes an install run that was cut short and
// prints one line saying so, or finishes the clean-up of one that had
// completed. True when the folder is ready for this run (also when there was
// nothing to do). False, with the error printed, when the journal cannot be
// read or is damaged (nothing is changed then) or when undoing failed; the
// journal is kept for the user and the next run. Status, the dry runs and the
// window only report such a run (Inspect).
bool RecoverInterruptedRun(const std::wstring& gameDir);

}  // namespace vt4
