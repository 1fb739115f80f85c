// The windowed shortcut in the game folder.
#pragma once

#include <string>

namespace vt4 {

inline constexpr wchar_t WindowedShortcutName[] = L"Vanteon 4 Hirelings (Windowed).lnk";
inline constexpr wchar_t ExistingShortcutName[] = L"Shortcut to VT4Hire.exe.lnk";

// Writes a shortcut `name` in the game folder that starts VT4Hire.exe with
// "-window". False with `error` set when it could not be saved.
bool CreateWindowedShortcut(const std::wstring& gameDir, const std::wstring& name,
                            std::wstring& error);

}  // namespace vt4
