// The Wine DLL overrides in a Wine prefix's user.reg, for the native build:
// the file is edited as text (wine_overrides_user_reg.h) and replaced whole.
// An entry is the value's whole lines as they stood.
#include "gamecfg/overrides_in_user_reg.h"

#include "core/install_record.h"
#include "core/paths.h"
#include "core/runlog.h"
#include "core/steam_layout.h"
#include "core/text.h"
#include "gamecfg/outside_file.h"
#include "gamecfg/overrides_backend.h"
#include "platform/real_path.h"
#include "platform/whole_files.h"
#include "platform/wine.h"

namespace vt4 {
namespace {

// The journal's field that names the prefix the run uses.
constexpr char kPrefixField[] = "prefix=";

std::wstring PrefixOf(const std::wstring& userReg) {
    const std::size_t sep = userReg.find_last_of(L"/\\");
    return sep == std::wstring::npos ? std::wstring() : userReg.substr(0, sep);
}

// The path with "/" between its names and none at the end.
std::wstring Slashed(std::wstring path) {
    for (wchar_t& c : path)
        if (c == L'\\') c = L'/';
    while (path.size() > 1 && path.back() == L'/') path.pop_back();
    return path;
}

// `userReg` is the user.reg of `prefix`, links followed; false for no prefix.
bool IsUserRegOf(const std::wstring& prefix, const std::wstring& userReg) {
    const std::wstring named = Slashed(userReg);
    const std::size_t cut = named.rfind(L'/');
    std::wstring folder, root;
    return !prefix.empty() && cut != std::wstring::npos && named.substr(cut + 1) == WineUserRegName &&
           platform::RealPath(named.substr(0, cut), folder) && platform::RealPath(prefix, root) && folder == root;
}

void WarnServerRunning(const std::wstring& prefix, bool installing) {
    if (installing) {
        // Both ways out: the registry change later, or none at all.
        LogError(
            L"warning: a wineserver is running for the Wine prefix %ls and would undo a change to its "
            L"user.reg: the DLL overrides for VT4Hire.exe were not set.\n"
            L"  Close the programs in that prefix and run the install again,\n"
            L"  or start the game with WINEDLLOVERRIDES=\"dinput,ddraw=n,b\" (in Steam, the launch options "
            L"WINEDLLOVERRIDES=\"dinput,ddraw=n,b\" %%command%%).\n",
            prefix.c_str());
    } else {
        LogError(
            L"warning: a wineserver is running for the Wine prefix %ls, so the DLL overrides for "
            L"VT4Hire.exe stay in its user.reg; close the programs in that prefix and remove them by hand\n",
            prefix.c_str());
    }
}

void WarnNotText(const std::wstring& userReg, bool installing) {
    if (installing)
        LogError(
            L"warning: %ls is not in the text form Wine writes (UTF-16); the DLL overrides for VT4Hire.exe were "
            L"not set: start the game with WINEDLLOVERRIDES=\"dinput,ddraw=n,b\"\n",
            userReg.c_str());
    else
        LogError(
            L"warning: %ls is not in the text form Wine writes (UTF-16); the DLL overrides for VT4Hire.exe "
            L"were left in it: remove them by hand\n",
            userReg.c_str());
}

enum class UserRegRead { Read, Missing, Failed, NotText };

// Reads the prefix's user.reg. `file` receives the file to replace with an
// edit: user.reg itself, or, when user.reg is a link, the file it names, so
// that the link stays a link and its file is replaced in its own folder. A
// temporary file an edit cut short left beside it goes first.
UserRegRead ReadUserReg(const std::wstring& userReg, std::wstring& file, std::string& text) {
    file = userReg;
    // A name from a file (the record, the note) with a NUL in it is none:
    // the system would take the part before the NUL, and the temporary file
    // below would be user.reg itself.
    if (userReg.find(L'\0') != std::wstring::npos) return UserRegRead::Missing;
    if (platform::IsLink(userReg) && !platform::RealPath(userReg, file)) return UserRegRead::Missing;
    if (!IsFile(file)) return UserRegRead::Missing;
    const std::wstring leftover = file + NewSuffix;
    if (IsFile(leftover)) RemoveOutsideFile(leftover);
    std::vector<unsigned char> bytes;
    if (!platform::ReadWholeFile(file, bytes)) return UserRegRead::Failed;
    text.assign(bytes.begin(), bytes.end());
    return IsWineRegistryText(text) ? UserRegRead::Read : UserRegRead::NotText;
}

OverridesPlace PlaceOf(const WineOverridesPlan& plan) {
    return {plan.userReg, WideToUtf8(plan.userReg), plan.userReg, plan.prefix};
}

OverridesStart PrepareSet(const OverridesPlace& place, WineOverridesUndo& undo, PendingOverrides& pending) {
    std::string text;
    switch (ReadUserReg(place.userReg, pending.file, text)) {
        case UserRegRead::Read: break;
        case UserRegRead::NotText: WarnNotText(place.userReg, true); return OverridesStart::Left;
        case UserRegRead::Missing:
        case UserRegRead::Failed: return OverridesStart::Failed;
    }
    pending.text = SetWineOverridesInUserReg(text, undo);
    if (pending.text == text) return OverridesStart::AlreadySet;
    // The server keeps the registry in memory and writes it back over the file.
    if (platform::IsWineServerRunning(place.prefix)) {
        WarnServerRunning(place.prefix, true);
        return OverridesStart::Left;
    }
    return OverridesStart::Ready;
}

// The file, the key the edit creates (or nothing), the prefix the run uses as
// "prefix=<folder>", then each earlier value as "dll=entry". The prefix tells
// the undo (the rollback, or the next run after a kill) that this user.reg is
// the game's also where the prefix does not hold the game folder. The undo
// takes the run's values out of the file as it is then, whatever else was
// written to it since.
std::vector<std::string> JournalFields(const OverridesPlace& place, const WineOverridesUndo& undo) {
    std::vector<std::string> fields{WideToUtf8(place.userReg), undo.createdKey,
                                    kPrefixField + WideToUtf8(place.prefix)};
    for (const auto& [dll, entry] : undo.previous) fields.push_back(dll + "=" + EscapeRecordedEntry(entry));
    return fields;
}

// Made once the new text is in the file's name, also when only the flush
// after the move failed.
bool Set(const OverridesPlace&, const PendingOverrides& pending, const WineOverridesUndo&) {
    bool moved = false;
    ReplaceOutsideFile(pending.file, pending.text.data(), pending.text.size(), &moved);
    return moved;
}

// Takes the values an edit set out of user.reg as it is now and puts back the
// earlier ones (RemoveWineOverridesFromUserReg): what other programs wrote to
// it since stays. A file that is gone took its overrides with it; one that
// is not text, or a running wineserver, leaves the values with a warning.
OverridesUndone Undo(const OverridesPlace& place, const WineOverridesUndo& undo, bool& changed) {
    std::wstring file;
    std::string text;
    switch (ReadUserReg(place.userReg, file, text)) {
        case UserRegRead::Missing: return OverridesUndone::Done;
        case UserRegRead::Failed: return OverridesUndone::Failed;
        case UserRegRead::NotText: WarnNotText(place.userReg, false); return OverridesUndone::Left;
        case UserRegRead::Read: break;
    }
    const std::string edited = RemoveWineOverridesFromUserReg(text, undo);
    if (edited == text) return OverridesUndone::Done;
    if (platform::IsWineServerRunning(PrefixOf(place.userReg))) {
        WarnServerRunning(PrefixOf(place.userReg), false);
        return OverridesUndone::Left;
    }
    if (!ReplaceOutsideFile(file, edited.data(), edited.size())) return OverridesUndone::Failed;
    changed = true;
    return OverridesUndone::Done;
}

// Only the user.reg of the prefix that holds the game folder, or of the
// prefix the run noted while it still is one and no other prefix holds the
// folder: the journal is a file anyone could have edited, or one that came
// along with a copy of the prefix. An entry of an earlier version names no
// prefix.
bool FromJournal(const std::wstring& gameDir, const JournalEntry& entry, OverridesPlace& place,
                 WineOverridesUndo& undo) {
    if (entry.fields.size() < 2) return false;
    const std::wstring userReg = Utf8ToWide(entry.fields[0]);
    std::size_t first = 2;
    std::wstring prefix;
    if (entry.fields.size() > 2 && entry.fields[2].starts_with(kPrefixField)) {
        prefix = Utf8ToWide(entry.fields[2].substr(sizeof kPrefixField - 1));
        first = 3;
    }
    if (!IsUserRegOfGameFolder(gameDir, entry.fields[0]) &&
        !(IsNotedPrefixOf(prefix, gameDir) && IsUserRegOf(prefix, userReg)))
        return false;
    undo = WineOverridesUndo{};
    undo.createdKey = entry.fields[1];
    if ((!undo.createdKey.empty() && undo.createdKey != WineOverridesKey) ||
        !ParseUndoFields(entry.fields, first, undo))
        return false;
    place = {userReg, entry.fields[0], userReg, prefix};
    return true;
}

bool ReadValues(const OverridesPlace& place, std::vector<WineOverrideValue>& values) {
    std::vector<unsigned char> bytes;
    if (!platform::ReadWholeFile(place.userReg, bytes)) return false;
    values = WineOverridesInUserReg(std::string(bytes.begin(), bytes.end()));
    return true;
}

// The record is a file anyone could have edited, or it came along with a
// copy of the prefix: only the user.reg of the prefix the install used (while
// it still is one) or of the prefix that holds the game folder is edited, and
// it is told before anything is read. Other patched copies are looked for in
// that prefix.
bool RemovalPlace(const std::wstring& gameDir, const std::string& recorded, const std::wstring& prefixRoot,
                  WineOverridesRemoval& removal, std::wstring& searchRoot, bool& rootIsDrive) {
    removal.place = Utf8ToWide(recorded);
    const std::wstring runPrefix = IsWinePrefixRoot(prefixRoot) ? prefixRoot : std::wstring();
    removal.userReg = removal.place;
    if (!IsUserRegOf(runPrefix, removal.place) && !IsUserRegOfGameFolder(gameDir, recorded)) {
        removal.foreignUserReg = removal.place;
        const WineOverridesPlan own = PlanWineOverrides(gameDir, runPrefix);
        if (own.where != WineOverridesPlan::Where::UserReg) return false;
        // A copy of the prefix: the install set them in the original, and
        // the copy took them along with the record's earlier values. Named
        // again, the prefix the install used is the one they go from.
        removal.userReg = own.userReg;
        removal.place = own.userReg;
    }
    searchRoot = PrefixOf(removal.userReg);
    rootIsDrive = false;
    return true;
}

}  // namespace

bool IsUserRegOfGameFolder(const std::wstring& gameDir, const std::string& userReg) {
    const WineOverridesPlan plan = PlanWineOverrides(gameDir);
    if (plan.where == WineOverridesPlan::Where::UserReg) return WideToUtf8(plan.userReg) == userReg;
    const std::wstring named = Slashed(Utf8ToWide(userReg));
    const std::size_t cut = named.rfind(L'/');
    return cut != std::wstring::npos && named.substr(cut + 1) == WineUserRegName &&
           IsProtonPrefixBeside(gameDir, named.substr(0, cut));
}

const OverridesBackend UserRegOverrides = {
    WineOverridesPlan::Where::UserReg,
    JournalWineUserReg,
    false,
    L"Linux",
    UserRegEntry,
    PlaceOf,
    PrepareSet,
    JournalFields,
    Set,
    Undo,
    FromJournal,
    ReadValues,
    RemovalPlace,
};

}  // namespace vt4
