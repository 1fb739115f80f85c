#include "run/unfinished_run.h"

#include "core/paths.h"
#include "core/run_journal.h"
#include "core/runlog.h"
#include "gamecfg/wine_overrides.h"
#include "platform/display_path.h"

namespace vt4 {

UnfinishedRun FindUnfinishedRun(const std::wstring& gameDir) {
    if (!HasInterruptedRun(gameDir)) return UnfinishedRun::None;
    JournalContents contents;
    switch (ReadRunJournal(gameDir, {JournalWineRegistry, JournalWineUserReg}, contents)) {
        case JournalRead::Missing: return UnfinishedRun::None;
        case JournalRead::Read: return UnfinishedRun::Pending;
        case JournalRead::Unreadable:
        case JournalRead::Damaged: break;
    }
    return UnfinishedRun::Damaged;
}

bool ReportUnfinishedRun(const std::wstring& gameDir, UnfinishedRun found) {
    const std::wstring path = platform::DisplayPath(JoinPath(gameDir, RunJournalName));
    switch (found) {
        case UnfinishedRun::None: return false;
        case UnfinishedRun::Pending:
            LogError(
                L"error: a run was cut short here (its journal %ls is there); the next install or uninstall "
                L"undoes it first\n",
                path.c_str());
            return true;
        case UnfinishedRun::Damaged:
            LogError(
                L"error: %ls, the journal of an interrupted run, is damaged or cannot be read; every install "
                L"and uninstall stops until the game folder is put right by hand and the journal deleted\n",
                path.c_str());
            return true;
    }
    return false;
}

}  // namespace vt4
