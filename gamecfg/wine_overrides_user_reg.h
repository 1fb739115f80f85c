// The per-game DLL overrides that make Wine load the patch's dinput.dll and
// ddraw.dll for VT4Hire.exe only (Wine prefers its built-in DLLs otherwise),
// and the edit of Wine's registry file user.reg that sets and removes them.
// The install and uninstall step around it is wine_overrides.h.
#pragma once

#include <map>
#include <string>

namespace vt4 {

// The key below HKEY_CURRENT_USER, with single backslashes.
inline constexpr char WineOverridesKey[] = "Software\\Wine\\AppDefaults\\VT4Hire.exe\\DllOverrides";
inline constexpr wchar_t WineOverridesKeyW[] = L"Software\\Wine\\AppDefaults\\VT4Hire.exe\\DllOverrides";
// The keys above it that an install may create, from the top.
inline constexpr const wchar_t* WineOverridesParentKeys[] = {L"Software\\Wine\\AppDefaults",
                                                             L"Software\\Wine\\AppDefaults\\VT4Hire.exe"};
inline constexpr char WineOverrideMode[] = "native,builtin";
// The overridden DLLs, by their names without ".dll".
inline constexpr const char* OverriddenDlls[] = {"ddraw", "dinput"};

// How the overrides were before an install set them, so that an uninstall can
// put that back: the key the install created, if any, and the earlier entry of
// every value that was there (by DLL name). A value without an entry is one
// the install added. Entries are opaque to everyone but the code that made
// them: whole lines of user.reg, or a registry value's type and bytes.
struct WineOverridesUndo {
    std::string createdKey;
    std::map<std::string, std::string> previous;
};

// The user.reg line of one of the patch's values: "ddraw"="native,builtin".
std::string UserRegEntry(const std::string& dll);

// Whether `text` is in the form Wine writes its registry files, 8-bit text,
// which the edit below can change: not UTF-16 (a byte order mark FF FE or
// FE FF) and without NUL bytes.
bool IsWineRegistryText(const std::string& text);

// Sets the two values under the key in the text of a user.reg and returns the
// new text; every other byte stays. A missing key is added at the end, in the
// layout Wine writes; `undo` says what was there before. A file whose last
// line has no line end keeps it so: the key then goes before the first key,
// a value before the key's other values, and the undo gives the text back
// byte for byte.
std::string SetWineOverridesInUserReg(const std::string& text, WineOverridesUndo& undo);

// Undoes the edit: a value still set as the patch set it goes back to its
// earlier entry or goes; a value changed since stays as it is; the key goes
// when the install created it and no value is left in it.
std::string RemoveWineOverridesFromUserReg(const std::string& text, const WineOverridesUndo& undo);

// An undo for a later install over an earlier one: a value that was already
// the patch's own when this run found it keeps the earlier install's entry,
// and a key the earlier install created stays counted as created. `ours`
// gives a value's entry as the patch sets it.
WineOverridesUndo CarryOverUndo(const WineOverridesUndo& found, const WineOverridesUndo& earlier,
                                std::string (*ours)(const std::string& dll));

}  // namespace vt4
