// Wine as the Windows build meets it: only as the system it may run on.
#include <windows.h>

#include "platform/wine.h"

namespace vt4::platform {

bool FindWinePrefix(const std::wstring&, WinePrefix&) { return false; }

bool ReadWinePrefix(const std::wstring&, WinePrefix&) { return false; }

bool IsWineServerRunning(const std::wstring&) { return false; }

bool RunningUnderWine() {
    // Wine's ntdll exports its version; Windows' never does.
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

bool WinePrefixDriveRoot(std::wstring& root) {
    if (!RunningUnderWine()) return false;
    wchar_t system[MAX_PATH];
    const UINT n = GetSystemDirectoryW(system, MAX_PATH);
    if (n < 3 || n >= MAX_PATH || system[1] != L':') return false;
    root.assign(system, 2);
    root += L'\\';
    return true;
}

bool WindowsProgramsRunUnderWine() { return RunningUnderWine(); }

}  // namespace vt4::platform
