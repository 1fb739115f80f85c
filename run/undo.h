// Undoing the changes of an install run, from the entries of its journal: the
// one way back, for a run whose required step failed (its rollback) and for a
// run that was cut short (undone by the next run).
#pragma once

#include <set>
#include <string>
#include <vector>

#include "core/game_folder.h"
#include "core/run_journal.h"

namespace vt4 {

enum class UndoMode {
    // The run itself after a failed step: every step is tried, a step that
    // fails is named in a warning; the backups the run made and an
    // options.ini it created stay, and the texture folders left empty go.
    RollBack,
    // The next run, for a run cut short: the folder goes back exactly as the
    // run found it; the first step that fails stops the undoing, and what is
    // left of it stays in the journal for the run after.
    Recovery,
};

struct UndoOutcome {
    bool complete = true;  // every change is undone (or was never made)
    int reverted = 0;      // the changes whose undoing changed something
};

// The journal of a run cut short, read for its undo as ReadRunJournal reads
// it (with the kinds of StepKinds), laid out in the undo's groups.
JournalRead ReadForUndo(const std::wstring& gameDir, JournalLayout& layout);
// The journal of this run, read back for its rollback.
JournalRead ReadForUndo(RunJournal& journal, JournalLayout& layout);

// Undoes the changes of `layout` (read by ReadForUndo) not yet undone, in the
// rollback's fixed order: movies, the movie folder, texture files, the rest of
// the texture step, the set-aside library, the install record, the Wine DLL
// overrides, the shortcuts, dinput.dll, ddraw.dll, vt4hook.ini, options.ini,
// and then the backups; within each, the newest change first. The entries are
// read back from `journal`'s file in that order, a block at a time, so that
// memory stays flat however many changes there are; each undone entry is
// noted in `journal`, many notes at once.
//
// An entry undoes only a change the patch can make: a path that is none of
// the patch's names is left alone with a warning, and so is a file that no
// longer holds the bytes the run wrote there (its digest, when the entry has
// one).
UndoOutcome UndoChanges(const std::wstring& gameDir, const JournalLayout& layout, UndoMode mode, RunJournal& journal);

// The run has succeeded (or had, when it was cut short after that): the files
// it set aside are deleted, and the folders they leave empty. False when one
// could not be deleted.
bool DropSetAside(const std::wstring& gameDir, const std::vector<JournalEntry>& entries);

// The same, entry by entry as the run's clean-up reads them back one at a
// time (an entry of another kind is passed over), through the game folder
// held open once. The folders of the texture files set aside go at the end,
// and only those that can be empty: a folder the run made a new file in
// holds it still.
class SetAsideDrop {
public:
    explicit SetAsideDrop(const std::wstring& gameDir);
    // False when the entry's file could not be deleted.
    bool Drop(const JournalEntry& entry);
    // After the last entry: the folders left empty go, deepest first.
    void Finish();

private:
    std::wstring gameDir_;
    GameFolder held_;
    // Folders as relative paths, ASCII lower case with backslashes: those
    // that held a texture file set aside, and those (with the folders above
    // them) that hold a file the run made.
    std::set<std::string> emptied_, filled_;
};
// The same for the entries of `journal`, read back one at a time; false also
// when they could not be read.
bool DropSetAside(const std::wstring& gameDir, RunJournal& journal);

// The kinds of entries that the Wine DLL overrides step notes.
const std::set<std::string>& StepKinds();

}  // namespace vt4
