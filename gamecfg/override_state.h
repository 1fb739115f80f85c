// Whether the Wine DLL overrides that make VT4Hire.exe load the patch's
// dinput.dll and ddraw.dll are in place, read without changing anything: in
// the user.reg of the prefix that holds the game folder (native build), or in
// the registry (Windows build under Wine).
#pragma once

#include <string>
#include <vector>

namespace vt4 {

struct WineOverrideValue {
    std::string dll;  // "ddraw" or "dinput"
    bool present = false;
    std::string mode;  // the value as set ("native,builtin"), when present
    // Wine tries the game folder's DLL first: the mode's first entry is
    // "native" or "n".
    bool loadsNative = false;
};

struct WineOverrideState {
    // The game needs the overrides: the folder lies in a prefix, or the
    // program runs under Wine. Nothing else below is filled otherwise.
    bool needed = false;
    bool inUserReg = false;
    std::wstring place;   // the user.reg, or the registry key
    std::wstring prefix;  // the prefix folder, for user.reg
    bool readable = false;
    std::vector<WineOverrideValue> values;  // ddraw, then dinput
};

// `prefixRoot`, when given, is the prefix to look in whatever the folder (the
// Proton prefix beside a Steam copy, or one named by hand).
WineOverrideState ReadWineOverrideState(const std::wstring& gameDir, const std::wstring& prefixRoot = std::wstring());

// The values of the overrides key in the text of a user.reg, by lower-case
// value name; the value's string as Wine stores it, unescaped. Other data
// types (dword:, hex:) give their text as written.
std::vector<WineOverrideValue> WineOverridesInUserReg(const std::string& text);

// One value as read, `loadsNative` from its mode.
WineOverrideValue OverrideValue(const std::string& dll, bool present, const std::string& mode);

// Whether a mode lets Wine load the game folder's DLL first.
bool LoadsNativeFirst(const std::string& mode);

}  // namespace vt4
