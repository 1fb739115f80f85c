#include "run/run_changes.h"

#include "core/file_names.h"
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
bool RunChanges::NewFolder(const std::wstring& path) { return journal_.NoteFolder(path); }
bool RunChanges::Replaced(const std::wstring& path, const std::string& digest) {
    return journal_.NoteChange(path, digest);
}
bool RunChanges::Moved(const std::wstring& from, const std::wstring& to) { return journal_.NoteMove(from, to); }
bool RunChanges::SetAside(const std::wstring& from, const std::wstring& to) { return journal_.NoteAside(from, to); }
bool RunChanges::RegistryEdit(const std::string& kind, const std::vector<std::string>& fields) {
    return journal_.NoteOther(kind, fields);
}
bool RunChanges::KeepBytes(const std::vector<unsigned char>& earlier, std::string& copyName) {
    return journal_.KeepUndoCopy(earlier, copyName);
}
bool RunChanges::Done() { return journal_.Commit(); }

bool RunChanges::RollBack() {
    LogPrint(L"Rolling back...\n");
    const UndoOutcome outcome = UndoChanges(gameDir_, journal_.Entries(), UndoMode::RollBack, journal_);
    if (outcome.complete) {
        LogPrint(L"Rollback complete. Backups were not deleted.\n");
        journal_.Finish();
    } else {
        LogPrint(L"Rollback incomplete: the files named above could not be restored. Backups were not deleted.\n");
        journal_.Abandon();
    }
    return outcome.complete;
}

void RunChanges::Complete() {
    // The set-aside files go before the journal, so that a run cut short in
    // between leaves the next one a journal that finishes the clean-up; a
    // journal that cannot be removed does the same.
    if (!DropSetAside(gameDir_, journal_.Entries(journal_kind::Aside)))
        LogError(L"warning: not all replaced texture files could be removed (%ls)\n", TextureAsideSuffix);
    journal_.Finish();
}

void RunChanges::Discard() { journal_.Finish(); }

}  // namespace vt4
