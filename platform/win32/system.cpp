// Time, the hardware thread count and COM apartments.
#include <windows.h>
#include <objbase.h>

#include <thread>

#include "platform/clock.h"
#include "platform/processes.h"
#include "platform/shortcuts.h"

namespace vt4::platform {

UtcTime UtcNow() {
    SYSTEMTIME now;
    GetSystemTime(&now);
    UtcTime result;
    result.year = now.wYear;
    result.month = now.wMonth;
    result.day = now.wDay;
    result.hour = now.wHour;
    result.minute = now.wMinute;
    result.second = now.wSecond;
    return result;
}

unsigned HardwareThreads() {
    const unsigned count = std::thread::hardware_concurrency();
    return count == 0 ? 1 : count;
}

bool ComInitialize() {
    // S_FALSE (already initialised on this thread) also needs its
    // CoUninitialize; a thread in another apartment gets false.
    return SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
}

void ComUninitialize() { CoUninitialize(); }

}  // namespace vt4::platform
