// The two places the Wine DLL overrides are kept, each behind the same small
// table of operations, so that their step (wine_overrides.h) is written once
// for both: the registry, through the platform's registry functions (the
// Windows build under Wine), and a Wine prefix's user.reg, edited as text
// (the native build). Which one a run uses is chosen in one place, from the
// plan, the record or the journal's entry.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/run_journal.h"
#include "gamecfg/override_state.h"
#include "gamecfg/wine_overrides.h"
#include "gamecfg/wine_overrides_user_reg.h"

namespace vt4 {

// Where one install keeps them.
struct OverridesPlace {
    std::wstring shown;    // the user.reg, or the registry key, as messages name it
    std::string recorded;  // the record's wine.dll_overrides.in for it
    std::wstring userReg;  // a user.reg: the file named
    std::wstring prefix;   // a user.reg: the prefix the run uses
};

// What setting them will write, found before it is noted: for a user.reg,
// the file to replace (the one a link names) and its new text.
struct PendingOverrides {
    std::wstring file;
    std::string text;
};

enum class OverridesStart {
    Ready,       // the change is ready to be noted and made
    AlreadySet,  // nothing to change
    Left,        // not set, and said why with a warning
    Failed,
};

enum class OverridesUndone {
    Done,  // the patch's values are gone (or were not there)
    Left,  // left where they are, and said why with a warning
    Failed,
};

struct OverridesBackend {
    WineOverridesPlan::Where where;
    const char* journalKind;
    bool underWine;        // set by the Windows build under Wine, else by the native build
    const wchar_t* build;  // that build, as messages name it
    // A value's entry as the patch sets it.
    std::string (*ours)(const std::string& dll);
    OverridesPlace (*placeOf)(const WineOverridesPlan& plan);
    // Reads what setting the values will change: `undo`, and the write.
    OverridesStart (*prepareSet)(const OverridesPlace& place, WineOverridesUndo& undo, PendingOverrides& pending);
    // The journal's entry for the change about to be made.
    std::vector<std::string> (*journalFields)(const OverridesPlace& place, const WineOverridesUndo& undo);
    // Makes it; on failure the values are as they were.
    bool (*set)(const OverridesPlace& place, const PendingOverrides& pending, const WineOverridesUndo& undo);
    // Takes the patch's values away as `undo` says; `changed` is set when
    // something was put back.
    OverridesUndone (*undo)(const OverridesPlace& place, const WineOverridesUndo& undo, bool& changed);
    // The place and undo of a journal entry of `journalKind`; false for one
    // the run must not act on.
    bool (*fromJournal)(const std::wstring& gameDir, const JournalEntry& entry, OverridesPlace& place,
                        WineOverridesUndo& undo);
    // Status: the values as they are now, ddraw then dinput; false when they
    // cannot all be read.
    bool (*readValues)(const OverridesPlace& place, std::vector<WineOverrideValue>& values);
    // Uninstall: where the record's overrides are removed from (`removal`'s
    // place and user.reg, or its foreign user.reg), and the folder to look
    // through for other patched copies (empty: none); false when they are
    // left alone.
    bool (*removalPlace)(const std::wstring& gameDir, const std::string& recorded, const std::wstring& prefixRoot,
                         WineOverridesRemoval& removal, std::wstring& searchRoot, bool& rootIsDrive);
};

extern const OverridesBackend RegistryOverrides;
extern const OverridesBackend UserRegOverrides;

// The backend of a plan (null for Nowhere), of a journal entry's kind (null
// for another kind) and of the record's wine.dll_overrides.in.
const OverridesBackend* OverridesBackendFor(WineOverridesPlan::Where where);
const OverridesBackend* OverridesBackendOfJournal(const std::string& kind);
const OverridesBackend& OverridesBackendOfRecord(const std::string& recorded);

// An earlier entry as the record and the journal keep it: '%', control
// characters and spaces as %XX.
std::string EscapeRecordedEntry(const std::string& text);
// An earlier user.reg entry as the record keeps it (%XX for blanks and '%'),
// back as it stood in user.reg.
std::string UnescapeRecordedEntry(const std::string& text);
// The "dll=entry" fields of a journal entry from `first` on; false for
// anything else, which no run of the patch writes.
bool ParseUndoFields(const std::vector<std::string>& fields, std::size_t first, WineOverridesUndo& undo);

}  // namespace vt4
