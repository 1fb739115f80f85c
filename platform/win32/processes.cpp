// Is a program of a given name running? A Tool Help process snapshot. And the
// threads the machine runs at once.
#include <windows.h>
#include <tlhelp32.h>

#include <thread>

#include "platform/processes.h"
#include "platform/text.h"

namespace vt4::platform {
bool IsProcessRunning(const std::wstring& exeName) {
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return false;
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof entry;
    bool running = false;
    BOOL more = Process32FirstW(snapshot, &entry);
    while (more && !running) {
        running = EqualsIgnoringCase(entry.szExeFile, exeName);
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
