// A run that was cut short, as a read-only look sees it: status and the dry
// runs report it without undoing anything (that is the next real run's work,
// gamecfg/interrupted_run.h).
#pragma once

#include <string>

namespace vt4 {

enum class UnfinishedRun {
    None,     // no journal in the game folder
    Pending,  // a journal the next install or uninstall undoes first
    Damaged,  // a journal that cannot be read or is damaged: every run stops
};

// Reads the journal, changing nothing.
UnfinishedRun FindUnfinishedRun(const std::wstring& gameDir);

// Prints what a real run would do about it (an error line) and returns
// true when there is something to report.
bool ReportUnfinishedRun(const std::wstring& gameDir, UnfinishedRun found);

}  // namespace vt4
