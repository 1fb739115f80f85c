#include "gamecfg/wine_overrides.h"

#include <cstdio>
#include <string>

#include "core/file_names.h"
#include "core/paths.h"
#include "core/record_keys.h"
#include "core/runlog.h"
#include "core/steam_layout.h"
#include "core/text.h"
#include "gamecfg/wine_overrides_user_reg.h"
#include "gamecfg/patched_copies.h"
#include "platform/real_path.h"
#include "platform/registry.h"
#include "platform/whole_files.h"
#include "platform/wine.h"

namespace vt4 {
namespace {

constexpr wchar_t kRegistryPlace[] = L"HKEY_CURRENT_USER\\Software\\Wine\\AppDefaults\\VT4Hire.exe\\DllOverrides";

// ---- The record's values ------------------------------------------------------------
// Record values are one trimmed line; an earlier entry may hold line ends and
// blanks, so '%', control characters and spaces are written as %XX.

std::string Escape(const std::string& text) {
    std::string out;
    for (const unsigned char c : text) {
        if (c == '%' || c <= ' ' || c == 0x7F) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::string Unescape(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 && HexDigit(text[i + 2]) >= 0) {
            out += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

void RecordUndo(const std::string& where, const WineOverridesUndo& undo, InstallRecord& record) {
    record[record_key::WineOverrides] = WineOverridesSet;
    record[record_key::WineOverridesIn] = where;
    if (!undo.createdKey.empty()) record[record_key::WineOverridesCreatedKey] = undo.createdKey;
    for (const auto& [dll, entry] : undo.previous)
        record[record_key::WineOverridesPreviousPrefix + dll] = Escape(entry);
}

std::string RecordValue(const InstallRecord& record, const std::string& key) {
    const auto it = record.find(key);
    return it == record.end() ? std::string() : it->second;
}

// The undo an earlier install recorded for the same place, if it set them there.
bool ReadUndo(const InstallRecord& record, const std::string& where, WineOverridesUndo& undo) {
    if (RecordValue(record, record_key::WineOverrides) != WineOverridesSet ||
        RecordValue(record, record_key::WineOverridesIn) != where)
        return false;
    undo = WineOverridesUndo{};
    undo.createdKey = RecordValue(record, record_key::WineOverridesCreatedKey);
    for (const char* dll : OverriddenDlls) {
        const auto it = record.find(record_key::WineOverridesPreviousPrefix + std::string(dll));
        if (it != record.end()) undo.previous[dll] = Unescape(it->second);
    }
    return true;
}

// ---- The registry (Windows build under Wine) ----------------------------------------
// An entry is the value's type and bytes, "1:6e00...".

std::string RegistryEntry(const platform::RegistryValue& value) {
    std::string entry = std::to_string(value.type) + ":";
    for (const unsigned char b : value.data) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", b);
        entry += hex;
    }
    return entry;
}

bool ParseRegistryEntry(const std::string& entry, platform::RegistryValue& value) {
    const std::size_t colon = entry.find(':');
    if (colon == std::string::npos || colon == 0 || (entry.size() - colon - 1) % 2 != 0) return false;
    value.type = 0;
    for (std::size_t i = 0; i < colon; ++i) {
        if (entry[i] < '0' || entry[i] > '9') return false;
        value.type = value.type * 10 + static_cast<std::uint32_t>(entry[i] - '0');
    }
    value.data.clear();
    for (std::size_t i = colon + 1; i < entry.size(); i += 2) {
        const int high = HexDigit(entry[i]), low = HexDigit(entry[i + 1]);
        if (high < 0 || low < 0) return false;
        value.data.push_back(static_cast<unsigned char>(high * 16 + low));
    }
    return true;
}

platform::RegistryValue OurRegistryValue() {
    platform::RegistryValue value;
    value.type = platform::kRegistryString;
    for (const char c : std::string(WineOverrideMode) + '\0') {
        value.data.push_back(static_cast<unsigned char>(c));
        value.data.push_back(0);
    }
    return value;
}

std::string OurRegistryEntry(const std::string&) { return RegistryEntry(OurRegistryValue()); }

std::wstring Wide(const char* text) { return Utf8ToWide(text); }

// Puts the values back as the undo says; true when every change succeeded.
// `changed`, when given, is set when a value was put back.
bool UndoInRegistry(const WineOverridesUndo& undo, bool* changed = nullptr) {
    bool ok = true;
    for (const char* dll : OverriddenDlls) {
        platform::RegistryValue current;
        const platform::RegistryRead read = platform::ReadUserRegistryValue(WineOverridesKeyW, Wide(dll), current);
        if (read == platform::RegistryRead::Failed) ok = false;
        if (read != platform::RegistryRead::Found || RegistryEntry(current) != OurRegistryEntry(dll)) continue;
        const auto previous = undo.previous.find(dll);
        if (changed && (previous == undo.previous.end() || previous->second != RegistryEntry(current))) *changed = true;
        platform::RegistryValue earlier;
        if (previous == undo.previous.end()) ok = platform::DeleteUserRegistryValue(WineOverridesKeyW, Wide(dll)) && ok;
        else
            ok = ParseRegistryEntry(previous->second, earlier) &&
                 platform::WriteUserRegistryValue(WineOverridesKeyW, Wide(dll), earlier) && ok;
    }
    if (undo.createdKey.empty()) return ok;
    // The keys the install created go from the bottom up while they are empty.
    const std::wstring created = Utf8ToWide(undo.createdKey);
    std::wstring key = WineOverridesKeyW;
    for (;;) {
        if (!platform::DeleteUserRegistryKeyIfEmpty(key) || key.size() <= created.size()) break;
        key.erase(key.rfind(L'\\'));
    }
    return ok;
}

// What setting the values will change: the first key missing and the
// values there now.
bool ReadRegistryUndo(WineOverridesUndo& undo) {
    undo = WineOverridesUndo{};
    for (const wchar_t* key : {WineOverridesParentKeys[0], WineOverridesParentKeys[1], WineOverridesKeyW}) {
        if (!platform::UserRegistryKeyExists(key)) {
            undo.createdKey = WideToUtf8(key);
            break;
        }
    }
    for (const char* dll : OverriddenDlls) {
        platform::RegistryValue value;
        const platform::RegistryRead read = platform::ReadUserRegistryValue(WineOverridesKeyW, Wide(dll), value);
        if (read == platform::RegistryRead::Failed) return false;
        if (read == platform::RegistryRead::Found) undo.previous[dll] = RegistryEntry(value);
    }
    return true;
}

// The journal's entry for the values about to be set: the key created, then
// each earlier value as "dll=entry".
bool NoteRegistryUndo(ChangeLog& changes, const WineOverridesUndo& undo) {
    std::vector<std::string> fields{undo.createdKey};
    for (const auto& [dll, entry] : undo.previous) fields.push_back(dll + "=" + Escape(entry));
    return changes.RegistryEdit(JournalWineRegistry, fields);
}

bool SetInRegistry(const WineOverridesUndo& undo) {
    for (const char* dll : OverriddenDlls) {
        if (!platform::WriteUserRegistryValue(WineOverridesKeyW, Wide(dll), OurRegistryValue())) {
            UndoInRegistry(undo);
            return false;
        }
    }
    return true;
}

// ---- The prefix's user.reg (native build) ----------------------------------------------

std::wstring PrefixOf(const std::wstring& userReg) {
    const std::size_t sep = userReg.find_last_of(L"/\\");
    return sep == std::wstring::npos ? std::wstring() : userReg.substr(0, sep);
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
    if (IsFile(leftover)) platform::RemoveFile(leftover);
    std::vector<unsigned char> bytes;
    if (!platform::ReadWholeFile(file, bytes)) return UserRegRead::Failed;
    text.assign(bytes.begin(), bytes.end());
    return IsWineRegistryText(text) ? UserRegRead::Read : UserRegRead::NotText;
}

// The journal's entry for the user.reg edit about to be made: the file, the
// key the edit creates (or nothing), the prefix the run uses as
// "prefix=<folder>", then each earlier value as "dll=entry". The prefix tells
// the undo (the rollback, or the next run after a kill) that this user.reg is
// the game's also where the prefix does not hold the game folder.
constexpr char kPrefixField[] = "prefix=";

bool NoteUserRegUndo(ChangeLog& changes, const std::wstring& userReg, const std::wstring& prefix,
                     const WineOverridesUndo& undo) {
    std::vector<std::string> fields{WideToUtf8(userReg), undo.createdKey, kPrefixField + WideToUtf8(prefix)};
    for (const auto& [dll, entry] : undo.previous) fields.push_back(dll + "=" + Escape(entry));
    return changes.RegistryEdit(JournalWineUserReg, fields);
}

// The "dll=entry" fields of a journal entry from `first` on; false for
// anything else, which no run of the patch writes.
bool ParseUndoFields(const std::vector<std::string>& fields, std::size_t first, WineOverridesUndo& undo) {
    for (std::size_t i = first; i < fields.size(); ++i) {
        const std::size_t equals = fields[i].find('=');
        if (equals == std::string::npos) return false;
        const std::string dll = fields[i].substr(0, equals);
        bool known = false;
        for (const char* ours : OverriddenDlls) known = known || dll == ours;
        if (!known) return false;
        undo.previous[dll] = Unescape(fields[i].substr(equals + 1));
    }
    return true;
}

// Takes the values an edit set out of user.reg as it is now and puts back the
// earlier ones (RemoveWineOverridesFromUserReg): what other programs wrote to
// it since stays. True when that is done or nothing is left to do; a file
// that cannot be edited now, or a running wineserver, leaves the values with
// a warning.
bool UndoUserRegEdit(const std::wstring& userReg, const WineOverridesUndo& undo, bool& changed) {
    std::wstring file;
    std::string text;
    switch (ReadUserReg(userReg, file, text)) {
        case UserRegRead::Missing: return true;
        case UserRegRead::Failed: return false;
        case UserRegRead::NotText: WarnNotText(userReg, false); return true;
        case UserRegRead::Read: break;
    }
    const std::string edited = RemoveWineOverridesFromUserReg(text, undo);
    if (edited == text) return true;
    if (platform::IsWineServerRunning(PrefixOf(userReg))) {
        WarnServerRunning(PrefixOf(userReg), false);
        return true;
    }
    if (!ReplaceFileContents(file, edited.data(), edited.size())) return false;
    changed = true;
    return true;
}

}  // namespace

namespace {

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

}  // namespace

std::string UnescapeRecordedEntry(const std::string& text) { return Unescape(text); }

bool IsUserRegOfGameFolder(const std::wstring& gameDir, const std::string& userReg) {
    const WineOverridesPlan plan = PlanWineOverrides(gameDir);
    if (plan.where == WineOverridesPlan::Where::UserReg) return WideToUtf8(plan.userReg) == userReg;
    const std::wstring named = Slashed(Utf8ToWide(userReg));
    const std::size_t cut = named.rfind(L'/');
    return cut != std::wstring::npos && named.substr(cut + 1) == WineUserRegName &&
           IsProtonPrefixBeside(gameDir, named.substr(0, cut));
}

WineOverridesPlan PlanWineOverrides(const std::wstring& gameDir, const std::wstring& prefixRoot) {
    WineOverridesPlan plan;
    if (platform::RunningUnderWine()) {
        plan.where = WineOverridesPlan::Where::Registry;
        return plan;
    }
    platform::WinePrefix prefix;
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
    if (plan.where == WineOverridesPlan::Where::Nowhere) return;
    LogPrint(L"  - set the Wine DLL overrides dinput, ddraw = native,builtin for VT4Hire.exe (%ls)\n",
             plan.where == WineOverridesPlan::Where::UserReg ? plan.userReg.c_str() : kRegistryPlace);
}

void SetWineOverrides(const WineOverridesPlan& plan, const InstallRecord& previous, ChangeLog& changes,
                      InstallRecord& record) {
    if (plan.where == WineOverridesPlan::Where::Nowhere) return;
    const bool inRegistry = plan.where == WineOverridesPlan::Where::Registry;
    const std::wstring place = inRegistry ? std::wstring(kRegistryPlace) : plan.userReg;
    const std::string where = inRegistry ? std::string(WineOverridesInRegistry) : WideToUtf8(plan.userReg);
    WineOverridesUndo undo, earlier;
    const bool haveEarlier = ReadUndo(previous, where, earlier);

    auto notSet = [&] {
        record[record_key::WineOverrides] = WineOverridesNotSet;
        record[record_key::WineOverridesIn] = where;
    };
    auto failed = [&] {
        LogError(
            L"warning: could not set the Wine DLL overrides for VT4Hire.exe (%ls); start the game with "
            L"WINEDLLOVERRIDES=\"dinput,ddraw=n,b\"\n",
            place.c_str());
        notSet();
    };

    if (inRegistry) {
        if (!ReadRegistryUndo(undo) || !NoteRegistryUndo(changes, undo) || !SetInRegistry(undo)) return failed();
        if (haveEarlier) undo = CarryOverUndo(undo, earlier, OurRegistryEntry);
        RecordUndo(where, undo, record);
        LogPrint(L"Set the Wine DLL overrides for VT4Hire.exe\n");
        return;
    }

    std::wstring file;
    std::string text;
    switch (ReadUserReg(plan.userReg, file, text)) {
        case UserRegRead::Read: break;
        case UserRegRead::NotText: WarnNotText(plan.userReg, true); return notSet();
        case UserRegRead::Missing:
        case UserRegRead::Failed: return failed();
    }
    const std::string edited = SetWineOverridesInUserReg(text, undo);
    if (edited != text) {
        // The server keeps the registry in memory and writes it back over the file.
        if (platform::IsWineServerRunning(plan.prefix)) {
            WarnServerRunning(plan.prefix, true);
            return notSet();
        }
        // Noted before the change: the undo takes the run's values out of
        // the file as it is then, whatever else was written to it since.
        if (!NoteUserRegUndo(changes, plan.userReg, plan.prefix, undo)) return failed();
        bool moved = false;
        ReplaceFileContents(file, edited.data(), edited.size(), &moved);
        if (!moved) return failed();
    }
    if (haveEarlier) undo = CarryOverUndo(undo, earlier, UserRegEntry);
    RecordUndo(where, undo, record);
    LogPrint(L"Set the Wine DLL overrides for VT4Hire.exe\n");
}

bool UndoJournaledOverrides(const std::wstring& gameDir, const JournalEntry& entry, bool& changed) {
    if (entry.kind == JournalWineRegistry) {
        if (entry.fields.empty()) return false;
        WineOverridesUndo undo;
        undo.createdKey = entry.fields[0];
        if (!ParseUndoFields(entry.fields, 1, undo)) return false;
        return UndoInRegistry(undo, &changed);
    }
    // Only the user.reg of the prefix that holds the game folder, or of the
    // prefix the run noted while it still is one and no other prefix holds
    // the folder: the journal is a file anyone could have edited, or one that
    // came along with a copy of the prefix. An entry of an earlier version
    // names no prefix.
    if (entry.kind != JournalWineUserReg || entry.fields.size() < 2) return false;
    const std::wstring userReg = Utf8ToWide(entry.fields[0]);
    std::size_t first = 2;
    std::wstring prefix;
    if (entry.fields.size() > 2 && entry.fields[2].rfind(kPrefixField, 0) == 0) {
        prefix = Utf8ToWide(entry.fields[2].substr(sizeof kPrefixField - 1));
        first = 3;
    }
    if (!IsUserRegOfGameFolder(gameDir, entry.fields[0]) &&
        !(IsNotedPrefixOf(prefix, gameDir) && IsUserRegOf(prefix, userReg)))
        return false;
    WineOverridesUndo undo;
    undo.createdKey = entry.fields[1];
    if ((!undo.createdKey.empty() && undo.createdKey != WineOverridesKey) ||
        !ParseUndoFields(entry.fields, first, undo))
        return false;
    return UndoUserRegEdit(userReg, undo, changed);
}

WineOverridesRemoval DecideWineOverridesRemoval(const std::wstring& gameDir, const InstallRecord& record,
                                                const std::wstring& prefixRoot) {
    using Action = WineOverridesRemoval::Action;
    WineOverridesRemoval removal;
    const std::string where = RecordValue(record, record_key::WineOverridesIn);
    if (!ReadUndo(record, where, removal.undo)) return removal;
    removal.inRegistry = where == WineOverridesInRegistry;
    removal.place = removal.inRegistry ? std::wstring(kRegistryPlace) : Utf8ToWide(where);

    // Each build undoes what it set itself: the registry's entries and the
    // lines of user.reg are not the same thing.
    if (removal.inRegistry != platform::RunningUnderWine()) {
        removal.action = Action::OtherBuild;
        return removal;
    }
    std::wstring searchRoot;
    bool rootIsDrive = false;
    if (removal.inRegistry) {
        if (!platform::WinePrefixDriveRoot(searchRoot)) searchRoot.clear();
        rootIsDrive = true;
    } else {
        // The record is a file anyone could have edited, or it came along with
        // a copy of the prefix: only the user.reg of the prefix the install
        // used (while it still is one) or of the prefix that holds the game
        // folder is edited, and it is told before anything is read.
        const std::wstring runPrefix = IsWinePrefixRoot(prefixRoot) ? prefixRoot : std::wstring();
        removal.userReg = removal.place;
        if (!IsUserRegOf(runPrefix, removal.place) && !IsUserRegOfGameFolder(gameDir, where)) {
            removal.foreignUserReg = removal.place;
            const WineOverridesPlan own = PlanWineOverrides(gameDir, runPrefix);
            if (own.where != WineOverridesPlan::Where::UserReg) {
                removal.action = Action::LeaveAlone;
                return removal;
            }
            // A copy of the prefix: the install set them in the original, and
            // the copy took them along with the record's earlier values. Named
            // again, the prefix the install used is the one they go from.
            removal.userReg = own.userReg;
            removal.place = own.userReg;
        }
        searchRoot = PrefixOf(removal.userReg);
    }

    // Values that were already the patch's when this copy was installed were
    // set by another copy: they go with the last.
    for (const char* dll : OverriddenDlls) {
        const auto previous = removal.undo.previous.find(dll);
        if (previous == removal.undo.previous.end()) continue;
        const std::string ours = removal.inRegistry ? OurRegistryEntry(dll) : UserRegEntry(dll);
        if (previous->second == ours) removal.undo.previous.erase(previous);
    }
    removal.action = Action::Remove;
    if (searchRoot.empty()) return removal;
    switch (FindOtherPatchedCopy(searchRoot, rootIsDrive, gameDir, removal.neededBy)) {
        case CopySearch::Found: removal.action = Action::Keep; break;
        case CopySearch::Incomplete:
            removal.action = Action::Keep;
            removal.neededBy.clear();
            break;
        case CopySearch::NoneFound: break;
    }
    return removal;
}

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
                removal.place.c_str(), removal.inRegistry ? L"Windows" : L"Linux");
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
    bool removed = false;
    if (removal.inRegistry) {
        removed = UndoInRegistry(removal.undo);
    } else {
        std::wstring file;
        std::string text;
        switch (ReadUserReg(removal.userReg, file, text)) {
            case UserRegRead::Missing:
                removed = true;  // the prefix has gone with its overrides
                break;
            case UserRegRead::Failed: break;
            case UserRegRead::NotText: WarnNotText(removal.userReg, false); return;
            case UserRegRead::Read: {
                const std::string edited = RemoveWineOverridesFromUserReg(text, removal.undo);
                if (edited == text) {
                    removed = true;
                } else if (platform::IsWineServerRunning(PrefixOf(removal.userReg))) {
                    WarnServerRunning(PrefixOf(removal.userReg), false);
                    return;
                } else {
                    removed = ReplaceFileContents(file, edited.data(), edited.size());
                }
                break;
            }
        }
    }
    if (removed) LogPrint(L"Removed the Wine DLL overrides for VT4Hire.exe\n");
    else LogError(L"warning: could not remove the Wine DLL overrides for VT4Hire.exe (%ls)\n", removal.place.c_str());
}

}  // namespace vt4
