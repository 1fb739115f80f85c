// The Wine DLL overrides in the registry, for the Windows build under Wine. An
// entry is the value's type and bytes, "1:6e00...".
#include <cstdio>

#include "core/text.h"
#include "gamecfg/overrides_backend.h"
#include "platform/registry.h"
#include "platform/wine.h"

namespace vt4 {
namespace {

// Only names the place in PlaceOf and RemovalPlace; the registry calls below take
// WineOverridesKeyW instead.
constexpr wchar_t kRegistryPlace[] = L"HKEY_CURRENT_USER\\Software\\Wine\\AppDefaults\\VT4Hire.exe\\DllOverrides";

// Takes both letter cases and gives -1 for anything else, so that a bad digit can be told from 0.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Two lower-case digits for each byte, with no separators: type 1 with the bytes 6e 00 gives
// "1:6e00". The form has to stay fixed, since UndoInRegistry compares entries as text to tell
// whether a value is still ours.
std::string RegistryEntry(const platform::RegistryValue& value) {
    std::string entry = std::to_string(value.type) + ":";
    for (const unsigned char b : value.data) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", b);
        entry += hex;
    }
    return entry;
}

// Reverses RegistryEntry: "1:6e00" has its colon at 1 and four digits after it, giving type 1 and
// the bytes 6e 00. A missing type or an odd number of digits is refused before `value` is touched,
// but a bad digit can leave it half filled, so it is to be used only on true. "1:" is valid and
// means no bytes.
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
    // The NUL added here is part of the data, as registry strings are stored with their
    // terminator. Each character becomes its byte and a zero byte, which is UTF-16 little-endian
    // for ASCII text: n gives 6e 00, the end 00 00.
    for (const char c : std::string(WineOverrideMode) + '\0') {
        value.data.push_back(static_cast<unsigned char>(c));
        value.data.push_back(0);
    }
    return value;
}

// The DLL name goes unused because each overridden DLL gets the same value; the table at the end
// needs the parameter.
std::string OurRegistryEntry(const std::string&) { return RegistryEntry(OurRegistryValue()); }

std::wstring Wide(const char* text) { return Utf8ToWide(text); }

// Puts the values back as the undo says; true when every change succeeded.
bool UndoInRegistry(const WineOverridesUndo& undo, bool& changed) {
    bool ok = true;
    for (const char* dll : OverriddenDlls) {
        platform::RegistryValue current;
        const platform::RegistryRead read = platform::ReadUserRegistryValue(WineOverridesKeyW, Wide(dll), current);
        // The loop goes on after a failed read, so that the other DLLs are still put back.
        if (read == platform::RegistryRead::Failed) ok = false;
        // Only a value that still equals what the install writes is touched; one edited or deleted
        // since stays as it is.
        if (read != platform::RegistryRead::Found || RegistryEntry(current) != OurRegistryEntry(dll)) continue;
        const auto previous = undo.previous.find(dll);
        // An earlier value equal to ours is written back unchanged, which does not count as a
        // change.
        if (previous == undo.previous.end() || previous->second != RegistryEntry(current)) changed = true;
        platform::RegistryValue earlier;
        // No earlier entry means the value did not exist before, so it is deleted. The call stands
        // before `&& ok` so that a failure at one DLL does not skip the next.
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
        // The delete comes before the length test, so the topmost created key goes too. If that
        // was the VT4Hire.exe key, DllOverrides is deleted first, then VT4Hire.exe, where the
        // lengths meet and the climb stops. A key that cannot be deleted also ends it.
        if (!platform::DeleteUserRegistryKeyIfEmpty(key) || key.size() <= created.size()) break;
        key.erase(key.rfind(L'\\'));
    }
    return ok;
}

OverridesPlace PlaceOf(const WineOverridesPlan&) { return {kRegistryPlace, WineOverridesInRegistry, {}, {}}; }

// What setting the values will change: the first key missing and the
// values there now.
OverridesStart PrepareSet(const OverridesPlace&, WineOverridesUndo& undo, PendingOverrides&) {
    undo = WineOverridesUndo{};
    // The order matters: the first key found missing is the one noted, and the undo climbs from
    // the overrides key no higher than that. With no key missing, createdKey stays empty and the
    // undo deletes no keys.
    for (const wchar_t* key : {WineOverridesParentKeys[0], WineOverridesParentKeys[1], WineOverridesKeyW}) {
        if (!platform::UserRegistryKeyExists(key)) {
            undo.createdKey = WideToUtf8(key);
            break;
        }
    }
    for (const char* dll : OverriddenDlls) {
        platform::RegistryValue value;
        const platform::RegistryRead read = platform::ReadUserRegistryValue(WineOverridesKeyW, Wide(dll), value);
        // An earlier value that cannot be read could not be put back, so the install stops here,
        // before anything is written.
        if (read == platform::RegistryRead::Failed) return OverridesStart::Failed;
        if (read == platform::RegistryRead::Found) undo.previous[dll] = RegistryEntry(value);
    }
    return OverridesStart::Ready;
}

// The key created, then each earlier value as "dll=entry".
std::vector<std::string> JournalFields(const OverridesPlace&, const WineOverridesUndo& undo) {
    // The key takes the first field even when it is empty, because FromJournal reads it from index
    // 0 and the values from index 1.
    std::vector<std::string> fields{undo.createdKey};
    for (const auto& [dll, entry] : undo.previous) fields.push_back(dll + "=" + EscapeRecordedEntry(entry));
    return fields;
}

bool Set(const OverridesPlace&, const PendingOverrides&, const WineOverridesUndo& undo) {
    for (const char* dll : OverriddenDlls) {
        // A failed write takes back those made before it, using the earlier values PrepareSet
        // collected; the caller gets false whatever the undo achieves.
        if (!platform::WriteUserRegistryValue(WineOverridesKeyW, Wide(dll), OurRegistryValue())) {
            bool changed = false;
            UndoInRegistry(undo, changed);
            return false;
        }
    }
    return true;
}

OverridesUndone Undo(const OverridesPlace&, const WineOverridesUndo& undo, bool& changed) {
    return UndoInRegistry(undo, changed) ? OverridesUndone::Done : OverridesUndone::Failed;
}

bool FromJournal(const std::wstring&, const JournalEntry& entry, OverridesPlace& place, WineOverridesUndo& undo) {
    if (entry.fields.empty()) return false;
    place = PlaceOf(WineOverridesPlan{});
    undo = WineOverridesUndo{};
    undo.createdKey = entry.fields[0];
    return ParseUndoFields(entry.fields, 1, undo);
}

bool ReadValues(const OverridesPlace&, std::vector<WineOverrideValue>& values) {
    bool readable = true;
    for (const char* dll : OverriddenDlls) {
        platform::RegistryValue value;
        const platform::RegistryRead read = platform::ReadUserRegistryValue(WineOverridesKeyW, Wide(dll), value);
        // A failed read still adds an entry for its DLL, marked as not found, so `values` gains
        // one for each DLL even when the result is false.
        if (read == platform::RegistryRead::Failed) readable = false;
        std::wstring mode;
        if (read == platform::RegistryRead::Found && value.type == platform::kRegistryString)
            for (std::size_t i = 0; i + 1 < value.data.size(); i += 2) {
                // Low byte first: 6e 00 gives 0x006e, the letter n. The loop's bound leaves out an
                // odd last byte, and text stored without a terminator ends with the data.
                const wchar_t c = static_cast<wchar_t>(value.data[i] | (value.data[i + 1] << 8));
                if (c == L'\0') break;
                mode += c;
            }
        values.push_back(OverrideValue(dll, read == platform::RegistryRead::Found, WideToUtf8(mode)));
    }
    return readable;
}

// Other patched copies are looked for on the prefix's drive C:.
bool RemovalPlace(const std::wstring&, const std::string&, const std::wstring&, WineOverridesRemoval& removal,
                  std::wstring& searchRoot, bool& rootIsDrive) {
    removal.place = kRegistryPlace;
    if (!platform::WinePrefixDriveRoot(searchRoot)) searchRoot.clear();
    // Makes FindOtherPatchedCopy count the root as one level below the prefix, so that its depth
    // limit and its skipping of the windows folder fit drive C:.
    rootIsDrive = true;
    return true;
}

}  // namespace

// The initializers go by position, so their order has to follow the members of OverridesBackend.
const OverridesBackend RegistryOverrides = {
    WineOverridesPlan::Where::Registry,
    JournalWineRegistry,
    true,
    L"Windows",
    OurRegistryEntry,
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
