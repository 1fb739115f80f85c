// The time of day.
#include <windows.h>

#include "platform/clock.h"

namespace vt4::platform {

// Takes all fields from one GetSystemTime call, so they belong to the same moment; milliseconds
// are dropped, not rounded.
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

}  // namespace vt4::platform
