// Is a program of a given name running? A Tool Help process snapshot. And the
// threads the machine runs at once.
#include <windows.h>
#include <tlhelp32.h>

#include <thread>

#include "platform/processes.h"

namespace vt4::platform {
namespace {

wchar_t AsciiLower(wchar_t c) { return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c - L'A' + L'a') : c; }

bool EqualIgnoringAsciiCase(const wchar_t* a, const std::wstring& b) {
    std::size_t i = 0;
    for (; a[i] != L'\0'; ++i) {
        if (i >= b.size() || AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    }
    return i == b.size();
}

}  // namespace

bool IsProcessRunning(const std::wstring& exeName) {
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return false;
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof entry;
    bool running = false;
    BOOL more = Process32FirstW(snapshot, &entry);
    while (more && !running) {
        running = EqualIgnoringAsciiCase(entry.szExeFile, exeName);
        if (!running) more = Process32NextW(snapshot, &entry);
    }
    CloseHandle(snapshot);
    return running;
}

unsigned HardwareThreads() {
    const unsigned count = std::thread::hardware_concurrency();
    return count == 0 ? 1 : count;
}

}  // namespace vt4::platform
