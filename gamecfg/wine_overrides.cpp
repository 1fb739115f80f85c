#include "gamecfg/wine_overrides.h"

#include <cstdio>
#include <string>

#include "core/file_names.h"
#include "core/paths.h"
#include "core/record_keys.h"
#include "core/runlog.h"
#include "core/text.h"
#include "gamecfg/dll_overrides.h"
#include "platform/files.h"
#include "platform/registry.h"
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

void RecordUndo(const std::string& where, const DllOverrideUndo& undo, InstallRecord& record) {
    record[record_key::WineOverrides] = WineOverridesSet;
    record[record_key::WineOverridesIn] = where;
    if (!undo.createdKey.empty()) record[record_key::WineOverridesCreatedKey] = undo.createdKey;
    for (const auto& [dll, entry] : undo.previous) record[record_key::WineOverridesPreviousPrefix + dll] = Escape(entry);
}

std::string RecordValue(const InstallRecord& record, const std::string& key) {
    const auto it = record.find(key);
    return it == record.end() ? std::string() : it->second;
}

// The undo an earlier install recorded for the same place, if it set them there.
bool ReadUndo(const InstallRecord& record, const std::string& where, DllOverrideUndo& undo) {
    if (RecordValue(record, record_key::WineOverrides) != WineOverridesSet ||
        RecordValue(record, record_key::WineOverridesIn) != where)
        return false;
    undo = DllOverrideUndo{};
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
    for (const char c : std::string(DllOverrideMode) + '\0') {
        value.data.push_back(static_cast<unsigned char>(c));
        value.data.push_back(0);
    }
    return value;
}

std::string OurRegistryEntry(const std::string&) { return RegistryEntry(OurRegistryValue()); }

std::wstring Wide(const char* text) { return Utf8ToWide(text); }

// Puts the values back as the undo says; true when every change succeeded.
// `changed`, when given, is set when a value was put back.
bool UndoInRegistry(const DllOverrideUndo& undo, bool* changed = nullptr) {
    bool ok = true;
    for (const char* dll : OverriddenDlls) {
        platform::RegistryValue current;
        const platform::RegistryRead read = platform::ReadUserRegistryValue(DllOverridesKeyW, Wide(dll), current);
        if (read == platform::RegistryRead::Failed) ok = false;
        if (read != platform::RegistryRead::Found || RegistryEntry(current) != OurRegistryEntry(dll)) continue;
        const auto previous = undo.previous.find(dll);
        if (changed && (previous == undo.previous.end() || previous->second != RegistryEntry(current))) *changed = true;
        platform::RegistryValue earlier;
        if (previous == undo.previous.end())
            ok = platform::DeleteUserRegistryValue(DllOverridesKeyW, Wide(dll)) && ok;
        else
            ok = ParseRegistryEntry(previous->second, earlier) &&
                 platform::WriteUserRegistryValue(DllOverridesKeyW, Wide(dll), earlier) && ok;
    }
    if (undo.createdKey.empty()) return ok;
    // The keys the install created go from the bottom up while they are empty.
    const std::wstring created = Utf8ToWide(undo.createdKey);
    std::wstring key = DllOverridesKeyW;
    for (;;) {
        if (!platform::DeleteUserRegistryKeyIfEmpty(key) || key.size() <= created.size()) break;
        key.erase(key.rfind(L'\\'));
    }
    return ok;
}

// What setting the values will change: the first key missing and the
// values there now.
bool ReadRegistryUndo(DllOverrideUndo& undo) {
    undo = DllOverrideUndo{};
    for (const wchar_t* key : {DllOverridesParentKeys[0], DllOverridesParentKeys[1], DllOverridesKeyW}) {
        if (!platform::UserRegistryKeyExists(key)) {
            undo.createdKey = WideToUtf8(key);
            break;
        }
    }
    for (const char* dll : OverriddenDlls) {
        platform::RegistryValue value;
        const platform::RegistryRead read = platform::ReadUserRegistryValue(DllOverridesKeyW, Wide(dll), value);
        if (read == platform::RegistryRead::Failed) return false;
        if (read == platform::RegistryRead::Found) undo.previous[dll] = RegistryEntry(value);
    }
    return true;
}

// The journal's entry for the values about to be set: the key created, then
// each earlier value as "dll=entry".
bool NoteRegistryUndo(RunJournal* disk, const DllOverrideUndo& undo) {
    if (!disk) return true;
    std::vector<std::string> fields{undo.createdKey};
    for (const auto& [dll, entry] : undo.previous) fields.push_back(dll + "=" + Escape(entry));
    return disk->NoteOther(JournalWineRegistry, fields);
}

bool SetInRegistry(const DllOverrideUndo& undo) {
    for (const char* dll : OverriddenDlls) {
        if (!platform::WriteUserRegistryValue(DllOverridesKeyW, Wide(dll), OurRegistryValue())) {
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
        LogError(L"warning: a wineserver is running for the Wine prefix %ls and would undo a change to its "
                 L"user.reg: the DLL overrides for VT4Hire.exe were not set.\n"
                 L"  Close the programs in that prefix and run the install again,\n"
                 L"  or start the game with WINEDLLOVERRIDES=\"dinput,ddraw=n,b\" (in Steam, the launch options "
                 L"WINEDLLOVERRIDES=\"dinput,ddraw=n,b\" %%command%%).\n",
                 prefix.c_str());
    } else {
        LogError(L"warning: a wineserver is running for the Wine prefix %ls, so the DLL overrides for "
                 L"VT4Hire.exe stay in its user.reg; close the programs in that prefix and remove them by hand\n",
                 prefix.c_str());
    }
}

}  // namespace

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

void SetWineOverrides(const WineOverridesPlan& plan, const InstallRecord& previous, ApplyJournal& journal,
                      InstallRecord& record) {
    if (plan.where == WineOverridesPlan::Where::Nowhere) return;
    const bool inRegistry = plan.where == WineOverridesPlan::Where::Registry;
    const std::wstring place = inRegistry ? std::wstring(kRegistryPlace) : plan.userReg;
    const std::string where = inRegistry ? std::string(WineOverridesInRegistry) : WideToUtf8(plan.userReg);
    DllOverrideUndo undo, earlier;
    const bool haveEarlier = ReadUndo(previous, where, earlier);

    auto notSet = [&] {
        record[record_key::WineOverrides] = WineOverridesNotSet;
        record[record_key::WineOverridesIn] = where;
    };
    auto failed = [&] {
        LogError(L"warning: could not set the Wine DLL overrides for VT4Hire.exe (%ls); start the game with "
                 L"WINEDLLOVERRIDES=\"dinput,ddraw=n,b\"\n",
                 place.c_str());
        notSet();
    };

    if (inRegistry) {
        if (!ReadRegistryUndo(undo) || !NoteRegistryUndo(journal.disk, undo) || !SetInRegistry(undo)) return failed();
        if (haveEarlier) undo = CarryOverUndo(undo, earlier, OurRegistryEntry);
        journal.wineOverridesSet = true;
        journal.wineCreatedKey = undo.createdKey;
        journal.winePreviousEntries = undo.previous;
        RecordUndo(where, undo, record);
        LogPrint(L"Set the Wine DLL overrides for VT4Hire.exe\n");
        return;
    }

    std::vector<unsigned char> before;
    if (!platform::ReadWholeFile(plan.userReg, before)) return failed();
    const std::string text(before.begin(), before.end());
    const std::string edited = SetDllOverridesInUserReg(text, undo);
    if (haveEarlier) undo = CarryOverUndo(undo, earlier, UserRegEntry);
    if (edited != text) {
        // The server keeps the registry in memory and writes it back over the file.
        if (platform::IsWineServerRunning(plan.prefix)) {
            WarnServerRunning(plan.prefix, true);
            return notSet();
        }
        std::string undoCopy;
        if (journal.disk && (!journal.disk->KeepUndoCopy(before, undoCopy) ||
                             !journal.disk->NoteOther(JournalWineUserReg, {WideToUtf8(plan.userReg), undoCopy})))
            return failed();
        if (!ReplaceFileContents(plan.userReg, edited.data(), edited.size())) return failed();
        journal.wineOverridesSet = true;
        journal.wineUserReg = plan.userReg;
        journal.wineCreatedKey = undo.createdKey;
        journal.winePreviousEntries = undo.previous;
        journal.wineUserRegBefore = std::move(before);
    }
    RecordUndo(where, undo, record);
    LogPrint(L"Set the Wine DLL overrides for VT4Hire.exe\n");
}

bool UndoJournaledOverrides(const std::wstring& gameDir, const JournalEntry& entry, bool& changed) {
    if (entry.kind == JournalWineRegistry) {
        if (entry.fields.empty()) return false;
        DllOverrideUndo undo;
        undo.createdKey = entry.fields[0];
        for (std::size_t i = 1; i < entry.fields.size(); ++i) {
            const std::size_t equals = entry.fields[i].find('=');
            if (equals == std::string::npos) return false;
            undo.previous[entry.fields[i].substr(0, equals)] = Unescape(entry.fields[i].substr(equals + 1));
        }
        return UndoInRegistry(undo, &changed);
    }
    // Only the user.reg of the prefix that holds the game folder: the journal
    // is a file anyone could have edited.
    if (entry.kind != JournalWineUserReg || entry.fields.size() != 2 || !IsJournalPath(entry.fields[1])) return false;
    const WineOverridesPlan plan = PlanWineOverrides(gameDir);
    if (plan.where != WineOverridesPlan::Where::UserReg || WideToUtf8(plan.userReg) != entry.fields[0]) return false;
    const std::wstring copy = JoinPath(gameDir, Utf8ToWide(entry.fields[1]));
    if (!IsFile(copy)) return true;  // put back by an earlier, interrupted undo
    std::vector<unsigned char> earlier, current;
    if (!platform::ReadWholeFile(copy, earlier)) return false;
    if (platform::ReadWholeFile(plan.userReg, current) && current == earlier) return true;
    if (!ReplaceFileContents(plan.userReg, earlier.data(), earlier.size())) return false;
    changed = true;
    return true;
}

void UndoWineOverrides(const ApplyJournal& journal) {
    if (!journal.wineOverridesSet) return;
    if (journal.wineUserReg.empty())
        UndoInRegistry(DllOverrideUndo{journal.wineCreatedKey, journal.winePreviousEntries});
    else
        ReplaceFileContents(journal.wineUserReg, journal.wineUserRegBefore.data(), journal.wineUserRegBefore.size());
}

void PrintWineOverridesRemovalPlan(const InstallRecord& record) {
    if (RecordValue(record, record_key::WineOverrides) != WineOverridesSet) return;
    const std::string where = RecordValue(record, record_key::WineOverridesIn);
    LogPrint(L"  - remove the Wine DLL overrides for VT4Hire.exe (%ls)\n",
             where == WineOverridesInRegistry ? kRegistryPlace : Utf8ToWide(where).c_str());
}

void RemoveWineOverrides(const InstallRecord& record) {
    const std::string where = RecordValue(record, record_key::WineOverridesIn);
    DllOverrideUndo undo;
    if (!ReadUndo(record, where, undo)) return;

    // Each build undoes what it set itself: the registry's entries and the
    // lines of user.reg are not the same thing.
    const bool inRegistry = where == WineOverridesInRegistry;
    const std::wstring place = inRegistry ? std::wstring(kRegistryPlace) : Utf8ToWide(where);
    if (inRegistry != platform::RunningUnderWine()) {
        LogError(L"warning: the Wine DLL overrides for VT4Hire.exe (%ls) were set by the %ls build of vt4patch; "
                 L"remove them with that build or by hand\n",
                 place.c_str(), inRegistry ? L"Windows" : L"Linux");
        return;
    }
    bool removed = false;
    if (inRegistry) {
        removed = UndoInRegistry(undo);
    } else {
        std::vector<unsigned char> bytes;
        if (!platform::ReadWholeFile(place, bytes)) {
            removed = !IsFile(place);  // the prefix has gone with its overrides
        } else {
            const std::string text(bytes.begin(), bytes.end());
            const std::string edited = RemoveDllOverridesFromUserReg(text, undo);
            if (edited == text) {
                removed = true;
            } else if (platform::IsWineServerRunning(PrefixOf(place))) {
                WarnServerRunning(PrefixOf(place), false);
                return;
            } else {
                removed = ReplaceFileContents(place, edited.data(), edited.size());
            }
        }
    }
    if (removed)
        LogPrint(L"Removed the Wine DLL overrides for VT4Hire.exe\n");
    else
        LogError(L"warning: could not remove the Wine DLL overrides for VT4Hire.exe (%ls)\n", place.c_str());
}

}  // namespace vt4
