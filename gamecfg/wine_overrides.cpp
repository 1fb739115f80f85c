/*
 * Decides where the Wine DLL overrides of a game folder belong, sets them there and later takes
 * them away. The actual edits are made by an OverridesBackend, looked up by the plan's place, the
 * journal entry's kind or the record's value. An install goes from PlanWineOverrides to
 * SetWineOverrides, which writes the place and the undo into the record. The next install reads
 * that record to keep the oldest undo, and an uninstall passes it to DecideWineOverridesRemoval,
 * whose result both the printed plan and RemoveWineOverrides follow.
 */
#include "gamecfg/wine_overrides.h"

#include <string>

#include "core/file_names.h"
#include "core/paths.h"
#include "core/record_keys.h"
#include "core/runlog.h"
#include "core/text.h"
#include "gamecfg/overrides_backend.h"
#include "gamecfg/patched_copies.h"
#include "platform/wine.h"

namespace vt4 {
namespace {

// ---- The record's values ------------------------------------------------------------

void RecordUndo(const std::string& where, const WineOverridesUndo& undo, InstallRecord& record) {
    record[record_key::WineOverrides] = WineOverridesSet;
    record[record_key::WineOverridesIn] = where;
    // Keys are written only for what there is to put back. When read again, a DLL without a
    // previous entry is one whose value is simply deleted.
    if (!undo.createdKey.empty()) record[record_key::WineOverridesCreatedKey] = undo.createdKey;
    for (const auto& [dll, entry] : undo.previous)
        record[record_key::WineOverridesPreviousPrefix + dll] = EscapeRecordedEntry(entry);
}

std::string RecordValue(const InstallRecord& record, const std::string& key) {
    const auto it = record.find(key);
    return it == record.end() ? std::string() : it->second;
}

// The undo an earlier install recorded for the same place, if it set them there.
bool ReadUndo(const InstallRecord& record, const std::string& where, WineOverridesUndo& undo) {
    // The place must match as well: an undo recorded for one user.reg says nothing about another
    // file or the registry. On false, `undo` is left as it was.
    if (RecordValue(record, record_key::WineOverrides) != WineOverridesSet ||
        RecordValue(record, record_key::WineOverridesIn) != where)
        return false;
    undo = WineOverridesUndo{};
    undo.createdKey = RecordValue(record, record_key::WineOverridesCreatedKey);
    for (const char* dll : OverriddenDlls) {
        const auto it = record.find(record_key::WineOverridesPreviousPrefix + std::string(dll));
        if (it != record.end()) undo.previous[dll] = UnescapeRecordedEntry(it->second);
    }
    return true;
}

}  // namespace

WineOverridesPlan PlanWineOverrides(const std::wstring& gameDir, const std::wstring& prefixRoot) {
    WineOverridesPlan plan;
    // Under Wine the live registry is used and `prefixRoot` is not looked at.
    if (platform::RunningUnderWine()) {
        plan.where = WineOverridesPlan::Where::Registry;
        return plan;
    }
    platform::WinePrefix prefix;
    // A given root is taken without a search, but it still needs a user.reg below, or the plan
    // stays Nowhere.
    if (!prefixRoot.empty()) prefix.root = prefixRoot;
    else if (!platform::FindWinePrefix(gameDir, prefix)) return plan;
    const std::wstring userReg = prefix.root + L"/" + WineUserRegName;
    if (!IsFile(userReg)) return plan;
    plan.where = WineOverridesPlan::Where::UserReg;
    plan.prefix = prefix.root;
    plan.userReg = userReg;
    return plan;
}

void PrintWineOverridesPlan(const WineOverridesPlan& plan) {
    const OverridesBackend* backend = OverridesBackendFor(plan.where);
    if (!backend) return;
    LogPrint(L"  - set the Wine DLL overrides dinput, ddraw = native,builtin for VT4Hire.exe (%ls)\n",
             backend->placeOf(plan).shown.c_str());
}

void SetWineOverrides(const WineOverridesPlan& plan, const InstallRecord& previous, const GameFolder& folder,
                      InstallRecord& record) {
    const OverridesBackend* backend = OverridesBackendFor(plan.where);
    if (!backend) return;
    const OverridesPlace place = backend->placeOf(plan);
    WineOverridesUndo undo, earlier;
    // Read from the previous record, as `record` is the one this run is filling.
    const bool haveEarlier = ReadUndo(previous, place.recorded, earlier);

    // Left ends here without a warning from this function; `failed` warns first and then records
    // the same.
    auto notSet = [&] {
        record[record_key::WineOverrides] = WineOverridesNotSet;
        record[record_key::WineOverridesIn] = place.recorded;
    };
    auto failed = [&] {
        LogError(
            L"warning: could not set the Wine DLL overrides for VT4Hire.exe (%ls); start the game with "
            L"WINEDLLOVERRIDES=\"dinput,ddraw=n,b\"\n",
            place.shown.c_str());
        notSet();
    };

    PendingOverrides pending;
    // AlreadySet skips the edit but goes on to the recording below. Returning there would leave
    // the new record without the undo, and an uninstall would then find nothing to remove.
    switch (backend->prepareSet(place, undo, pending)) {
        case OverridesStart::Failed: return failed();
        case OverridesStart::Left: return notSet();
        case OverridesStart::AlreadySet: break;
        case OverridesStart::Ready:
            // Noted in the run's journal before it is made, with what puts
            // the earlier values back.
            if (!folder.EditOutside(backend->journalKind, backend->journalFields(place, undo),
                                    [&] { return backend->set(place, pending, undo); }))
                return failed();
            break;
    }
    // On a repeated install the value found is the patch's own, so the earlier record's value
    // replaces it. If dinput was "builtin" before the first install, the second finds the patch's
    // value, and the record still says "builtin". The journal was given the undo before this step,
    // so a rollback returns to the state just before this run instead.
    if (haveEarlier) undo = CarryOverUndo(undo, earlier, backend->ours);
    RecordUndo(place.recorded, undo, record);
    LogPrint(L"Set the Wine DLL overrides for VT4Hire.exe\n");
}

bool UndoJournaledOverrides(const std::wstring& gameDir, const JournalEntry& entry, bool& changed) {
    const OverridesBackend* backend = OverridesBackendOfJournal(entry.kind);
    OverridesPlace place;
    WineOverridesUndo undo;
    // An unknown kind, or fields the backend cannot read, is refused before anything is touched.
    if (!backend || !backend->fromJournal(gameDir, entry, place, undo)) return false;
    // Left counts as success here; only Failed makes the rollback report the entry as not undone.
    return backend->undo(place, undo, changed) != OverridesUndone::Failed;
}

WineOverridesRemoval DecideWineOverridesRemoval(const std::wstring& gameDir, const InstallRecord& record,
                                                const std::wstring& prefixRoot) {
    using Action = WineOverridesRemoval::Action;
    WineOverridesRemoval removal;
    const std::string where = RecordValue(record, record_key::WineOverridesIn);
    // The place is compared with itself here, so only the "set" mark decides. Without it the
    // action stays Nothing.
    if (!ReadUndo(record, where, removal.undo)) return removal;
    const OverridesBackend& backend = OverridesBackendOfRecord(where);
    removal.where = backend.where;
    // Made only so that placeOf can give the name to show in messages; the place that is edited
    // comes from removalPlace.
    WineOverridesPlan named;  // as the record names it
    named.where = backend.where;
    named.userReg = Utf8ToWide(where);
    removal.place = backend.placeOf(named).shown;

    // Each build undoes what it set itself: the registry's entries and the
    // lines of user.reg are not the same thing.
    if (backend.underWine != platform::RunningUnderWine()) {
        removal.action = Action::OtherBuild;
        return removal;
    }
    std::wstring searchRoot;
    bool rootIsDrive = false;
    // Also yields the folder to search for other copies. An empty searchRoot skips that search,
    // and the action stays Remove.
    if (!backend.removalPlace(gameDir, where, prefixRoot, removal, searchRoot, rootIsDrive)) {
        removal.action = Action::LeaveAlone;
        return removal;
    }

    // Values that were already the patch's when this copy was installed were
    // set by another copy: they go with the last.
    for (const char* dll : OverriddenDlls) {
        // Dropping the previous entry turns "put back" into "delete". Say copy B was installed
        // after copy A: B's record holds the patch's value as the earlier one, and writing it back
        // when B goes last would leave the override behind for good.
        const auto previous = removal.undo.previous.find(dll);
        if (previous == removal.undo.previous.end()) continue;
        if (previous->second == backend.ours(dll)) removal.undo.previous.erase(previous);
    }
    removal.action = Action::Remove;
    if (searchRoot.empty()) return removal;
    switch (FindOtherPatchedCopy(searchRoot, rootIsDrive, gameDir, removal.neededBy)) {
        case CopySearch::Found: removal.action = Action::Keep; break;
        // A search that could not finish counts as if a copy had been found, since removing the
        // overrides could stop that copy from loading the patch's DLLs. The cleared neededBy is
        // how RemoveWineOverrides tells the two cases apart.
        case CopySearch::Incomplete:
            removal.action = Action::Keep;
            removal.neededBy.clear();
            break;
        case CopySearch::NoneFound: break;
    }
    return removal;
}

// Nothing and LeaveAlone print no line, as neither changes the overrides.
void PrintWineOverridesRemovalPlan(const WineOverridesRemoval& removal) {
    using Action = WineOverridesRemoval::Action;
    if (removal.action == Action::Remove || removal.action == Action::OtherBuild)
        LogPrint(L"  - remove the Wine DLL overrides for VT4Hire.exe (%ls)\n", removal.place.c_str());
    else if (removal.action == Action::Keep)
        LogPrint(
            L"  - keep the Wine DLL overrides for VT4Hire.exe (%ls), which another patched copy of the game "
            L"may need\n",
            removal.place.c_str());
}

void RemoveWineOverrides(const WineOverridesRemoval& removal) {
    using Action = WineOverridesRemoval::Action;
    if (removal.action == Action::Nothing) return;
    // Told apart from the action, so the warning comes out whatever is done with the overrides,
    // even when that is LeaveAlone.
    if (!removal.foreignUserReg.empty())
        LogError(L"warning: %ls is not the user.reg of the Wine prefix that holds this game folder; left it alone\n",
                 removal.foreignUserReg.c_str());
    switch (removal.action) {
        case Action::Nothing:
        case Action::LeaveAlone: return;
        case Action::OtherBuild:
            LogError(
                L"warning: the Wine DLL overrides for VT4Hire.exe (%ls) were set by the %ls build of vt4patch; "
                L"remove them with that build or by hand\n",
                removal.place.c_str(), OverridesBackendFor(removal.where)->build);
            return;
        case Action::Keep:
            if (!removal.neededBy.empty())
                LogPrint(
                    L"Kept the Wine DLL overrides for VT4Hire.exe: the patched game folder %ls in the same Wine "
                    L"prefix needs them\n",
                    removal.neededBy.c_str());
            else
                LogError(
                    L"warning: could not look through the whole Wine prefix for other patched copies of the "
                    L"game, so the DLL overrides for VT4Hire.exe stay (%ls)\n",
                    removal.place.c_str());
            return;
        case Action::Remove: break;
    }
    // The place is rebuilt from the decision alone, without reading the record again, so the edit
    // goes to the file that was decided on.
    const OverridesBackend* backend = OverridesBackendFor(removal.where);
    OverridesPlace place;
    place.shown = removal.place;
    place.userReg = removal.userReg;
    bool changed = false;
    // A place without a backend counts as Failed and ends in the warning below.
    const OverridesUndone undone = backend ? backend->undo(place, removal.undo, changed) : OverridesUndone::Failed;
    // Left means neither removed nor failed, so neither message is printed.
    if (undone == OverridesUndone::Left) return;
    const bool removed = undone == OverridesUndone::Done;
    if (removed) LogPrint(L"Removed the Wine DLL overrides for VT4Hire.exe\n");
    else LogError(L"warning: could not remove the Wine DLL overrides for VT4Hire.exe (%ls)\n", removal.place.c_str());
}

}  // namespace vt4
