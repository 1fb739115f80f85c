// The Wine DLL overrides step of the install and uninstall runs. Inside a
// Wine prefix (native build) or under Wine (Windows build) the game must load
// the patch's DLLs instead of Wine's built-in ones; the runs set and remove
// per-game overrides for that.
#pragma once

#include <string>

#include "core/game_folder.h"
#include "core/install_record.h"
#include "core/run_journal.h"
#include "gamecfg/wine_overrides_user_reg.h"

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

// Sets the overrides and fills the record's keys; the change is made as the
// run's edit outside the folder's files (GameFolder::EditOutside), so that it
// is noted before it is made. Never fails the run: when they cannot be set, it
// warns with the way to start the game without them and records them as not
// set.
void SetWineOverrides(const WineOverridesPlan& plan, const InstallRecord& previous, const GameFolder& folder,
                      InstallRecord& record);

// The kinds of the entries the install run notes in its journal before it
// sets the overrides, and their undoing, for the run's rollback and for the
// next run when the install was cut short.
inline constexpr char JournalWineRegistry[] = "wine-registry";
inline constexpr char JournalWineUserReg[] = "wine-user.reg";
bool UndoJournaledOverrides(const std::wstring& gameDir, const JournalEntry& entry, bool& changed);

// Uninstall: what becomes of the overrides an install record names. One
// decision, made before anything changes, that every way of removing them
// follows: the user.reg edit, the registry edit, the commands printed while a
// wineserver runs and the note kept for the next run.
struct WineOverridesRemoval {
    enum class Action {
        Nothing,     // the record set none
        Remove,      // take them away as `undo` says
        Keep,        // another patched copy in the prefix needs them
        OtherBuild,  // set by the other build, which alone can undo them
        LeaveAlone,  // named a user.reg that is neither this game folder's nor the run's prefix's
    } action = Action::Nothing;
    WineOverridesPlan::Where where = WineOverridesPlan::Where::Nowhere;  // where the record says they are
    std::wstring place;                                                  // shown: the user.reg, or the registry key
    std::wstring userReg;                                                // Remove from a user.reg: the file edited
    // The user.reg the record names when it is neither the one of the prefix
    // that holds the game folder nor the run's prefix's (a copied prefix, an
    // edited record): never touched.
    std::wstring foreignUserReg;
    // Remove: what puts each value back. A value that was already the patch's
    // when this copy was installed was set by another copy: it goes with the
    // last one.
    WineOverridesUndo undo;
    std::wstring neededBy;  // Keep: the copy that needs them; empty when the search could not finish
};

// `prefixRoot`, when given, is the prefix the install used (named again, or
// the one the record notes while it still is a prefix): its user.reg counts as
// the game's, as the one of the prefix that holds the game folder does.
WineOverridesRemoval DecideWineOverridesRemoval(const std::wstring& gameDir, const InstallRecord& record,
                                                const std::wstring& prefixRoot = std::wstring());
void PrintWineOverridesRemovalPlan(const WineOverridesRemoval& removal);
void RemoveWineOverrides(const WineOverridesRemoval& removal);

}  // namespace vt4
