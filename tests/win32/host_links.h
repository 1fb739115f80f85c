// Links on the host of a Wine run, made from a Windows test program: Wine
// cannot make a Windows link itself (a junction, a symbolic link), but shows
// the host's symbolic links in its drives.
#pragma once

#include <windows.h>

#include <string>

namespace vt4::test {

// The host's path of a Windows path under Wine; empty elsewhere.
inline std::string HostPath(const std::wstring& path) {
    using UnixName = char*(CDECL*)(LPCWSTR);
    const auto unixName = reinterpret_cast<UnixName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (!unixName) return std::string();
    char* name = unixName(path.c_str());
    if (!name) return std::string();
    std::string host(name);
    HeapFree(GetProcessHeap(), 0, name);
    return host;
}

// ln -s on the host, through Wine's start of a host program.
inline bool MakeHostLink(const std::wstring& target, const std::wstring& link) {
    const std::string from = HostPath(target), to = HostPath(link);
    if (from.empty() || to.empty()) return false;
    std::wstring command = L"/bin/ln -s \"" + std::wstring(from.begin(), from.end()) + L"\" \"" +
                           std::wstring(to.begin(), to.end()) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(L"Z:\\bin\\ln", command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process))
        return false;
    WaitForSingleObject(process.hProcess, 30000);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    // The handle of a host program may signal before the program has ended.
    for (int tries = 0; tries < 300; ++tries) {
        if (GetFileAttributesW(link.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
        Sleep(100);
    }
    return false;
}

}  // namespace vt4::test
