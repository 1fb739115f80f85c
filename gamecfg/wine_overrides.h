// The Wine DLL overrides step of the install and uninstall runs. Inside a
// Wine prefix (native build) or under Wine (Windows build) the game must load
// the patch's DLLs instead of Wine's built-in ones; the runs set and remove
// per-game overrides for that.
#pragma once

#include <string>

#include "core/install_record.h"
#include "core/change_log.h"
#include "core/run_journal.h"

namespace vt4 {

// Values of the record's keys (core/record_keys.h).
inline constexpr char WineOverridesSet[] = "set";
inline constexpr char WineOverridesNotSet[] = "not set";
inline constexpr char WineOverridesInRegistry[] = "registry";

// Where the overrides of a game folder live, if anywhere.
struct WineOverridesPlan {
    enum class Where { Nowhere, UserReg, Registry } where = Where::Nowhere;
    std::wstring prefix;   // UserReg: the prefix folder
    std::wstring userReg;  // UserReg: its user.reg
};

// `prefixRoot`, when given, is the prefix to use whatever the folder; else it
// is the prefix that holds the folder.
WineOverridesPlan PlanWineOverrides(const std::wstring& gameDir, const std::wstring& prefixRoot = std::wstring());
// An earlier user.reg entry as the record keeps it (%XX for blanks and '%'),
// back as it stood in user.reg.
std::string UnescapeRecordedEntry(const std::string& text);

// The user.reg named by a file (the record, the journal) is the one of the
// prefix that holds the game folder, or of the Proton prefix beside a Steam
// copy in the same library: only those are edited on the word of a file.
bool IsUserRegOfGameFolder(const std::wstring& gameDir, const std::string& userReg);
// The install plan's line, when there is somewhere to set them.
void PrintWineOverridesPlan(const WineOverridesPlan& plan);

// Sets the overrides and fills the record's keys; the change is reported to
// `changes` before it is made. Never fails the run: when they cannot be set,
// it warns with the way to start the game without them and records them as not
// set.
void SetWineOverrides(const WineOverridesPlan& plan, const InstallRecord& previous, ChangeLog& changes,
                      InstallRecord& record);

// The kinds of the entries the install run notes in its journal before it
// sets the overrides, and their undoing, for the run's rollback and for the
// next run when the install was cut short.
inline constexpr char JournalWineRegistry[] = "wine-registry";
inline constexpr char JournalWineUserReg[] = "wine-user.reg";
bool UndoJournaledOverrides(const std::wstring& gameDir, const JournalEntry& entry, bool& changed);

// Uninstall: the plan line and the removal, from the install record. The
// overrides in a prefix's user.reg stay while another patched copy of the game
// in that prefix needs them; the last one to go takes them away.
void PrintWineOverridesRemovalPlan(const InstallRecord& record);
// `prefixRoot`, when given, is the prefix the install used (named again, or
// noted in the record and still a prefix): its user.reg counts as the game's.
void RemoveWineOverrides(const std::wstring& gameDir, const InstallRecord& record,
                         const std::wstring& prefixRoot = std::wstring());

}  // namespace vt4
