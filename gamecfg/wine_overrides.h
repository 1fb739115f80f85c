// The Wine DLL overrides step of the install and uninstall runs. Inside a
// Wine prefix (native build) or under Wine (Windows build) the game must load
// the patch's DLLs instead of Wine's built-in ones; the runs set and remove
// per-game overrides for that.
#pragma once

#include <string>

#include "core/install_record.h"
#include "core/journal.h"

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
// The install plan's line, when there is somewhere to set them.
void PrintWineOverridesPlan(const WineOverridesPlan& plan);

// Sets the overrides and fills the record's keys; the journal notes the change
// for the rollback. Never fails the run: when they cannot be set, it warns with
// the way to start the game without them and records them as not set.
void SetWineOverrides(const WineOverridesPlan& plan, const InstallRecord& previous, ApplyJournal& journal,
                      InstallRecord& record);

// The kinds of the entries the install run notes in its journal on disk
// before it sets the overrides, and their undoing for the next run when the
// install was cut short.
inline constexpr char JournalWineRegistry[] = "wine-registry";
inline constexpr char JournalWineUserReg[] = "wine-user.reg";
bool UndoJournaledOverrides(const std::wstring& gameDir, const JournalEntry& entry, bool& changed);
// Rollback: puts the overrides back as the run found them.
void UndoWineOverrides(const ApplyJournal& journal);

// Uninstall: the plan line and the removal, from the install record.
void PrintWineOverridesRemovalPlan(const InstallRecord& record);
void RemoveWineOverrides(const InstallRecord& record);

}  // namespace vt4
