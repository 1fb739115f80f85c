#include "run/run_changes.h"

#include "core/file_names.h"
#include "core/paths.h"
#include "core/runlog.h"
#include "run/undo.h"

namespace vt4 {

bool RunChanges::Begin(const std::wstring& gameDir) {
    gameDir_ = gameDir;
    if (journal_.Begin(gameDir)) return true;
    LogError(L"error: could not create %ls in the install directory\n", RunJournalName);
    return false;
}

bool RunChanges::NewFile(const std::wstring& path, const std::string& digest) { return journal_.NoteNew(path, digest); }
bool RunChanges::NewFiles(const std::vector<std::wstring>& paths) { return journal_.NoteNewFiles(paths); }
bool RunChanges::NewFolder(const std::wstring& path) { return journal_.NoteFolder(path); }
bool RunChanges::Replaced(const std::wstring& path, const std::string& digest) {
    return journal_.NoteChange(path, digest);
}
bool RunChanges::ReplacedWith(const std::wstring& path, const std::vector<unsigned char>* earlier,
                              const std::string& digest) {
    return earlier ? journal_.NoteReplace(path, *earlier, digest) : journal_.NoteNew(path, digest);
}
bool RunChanges::Moved(const std::wstring& from, const std::wstring& to) { return journal_.NoteMove(from, to); }
bool RunChanges::SetAside(const std::wstring& from, const std::wstring& to) { return journal_.NoteAside(from, to); }
bool RunChanges::SetAsideAll(const std::vector<std::pair<std::wstring, std::wstring>>& moves) {
    return journal_.NoteAsides(moves);
}
bool RunChanges::EmptiedFolder(const std::wstring& path) { return journal_.NoteEmptied(path); }
bool RunChanges::RegistryEdit(const std::string& kind, const std::vector<std::string>& fields) {
    return journal_.NoteOther(kind, fields);
}
bool RunChanges::KeepBytes(const std::vector<unsigned char>& earlier, std::string& copyName) {
    return journal_.KeepUndoCopy(earlier, copyName);
}
bool RunChanges::Commit() { return journal_.Commit(); }

bool RunChanges::RollBack() {
    LogPrint(L"Rolling back...\n");
    // The journal's file is the one record of the changes: unless it reads
    // back whole, nothing is undone here and it stays for the next run.
    JournalLayout layout;
    UndoOutcome outcome;
    outcome.complete = ReadForUndo(journal_, layout) == JournalRead::Read;
    if (outcome.complete) outcome = UndoChanges(gameDir_, layout, UndoMode::RollBack, journal_);
    else
        LogError(L"warning: could not read back %ls, the journal of this run; the next run undoes what it notes\n",
                 JoinPath(gameDir_, RunJournalName).c_str());
    if (outcome.complete) {
        LogPrint(L"Rollback complete. Backups were not deleted.\n");
        journal_.Discard();
    } else {
        LogPrint(L"Rollback incomplete: the files named above could not be restored. Backups were not deleted.\n");
        journal_.Abandon();
    }
    return outcome.complete;
}

void RunChanges::Finish() {
    // The set-aside files go before the journal, so that a run cut short in
    // between leaves the next one a journal that finishes the clean-up; a
    // file that cannot be deleted (each is named) keeps the journal for the
    // next run to finish it. They are read back from the journal one at a
    // time, however many an update set aside; a journal that cannot be read
    // stays too.
    bool dropped = true;
    SetAsideDrop drop(gameDir_);
    const bool read = journal_.ForEachEntry(std::string(), [&drop, &dropped](const JournalEntry& entry) {
        dropped = drop.Drop(entry) && dropped;
        return true;
    });
    drop.Finish();
    if (read && dropped) {
        journal_.Discard();
        return;
    }
    if (!read)
        LogError(L"warning: could not read back %ls; the next run removes the files this run set aside\n",
                 JoinPath(gameDir_, RunJournalName).c_str());
    journal_.Abandon();
}

void RunChanges::Discard() { journal_.Discard(); }

}  // namespace vt4
