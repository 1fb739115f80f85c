// The time of day.
#include <time.h>

#include "platform/clock.h"

namespace vt4::platform {

UtcTime UtcNow() {
    const time_t now = ::time(nullptr);
    struct tm parts {};
    UtcTime result;
    if (::gmtime_r(&now, &parts) == nullptr) return result;
    result.year = static_cast<unsigned>(parts.tm_year + 1900);
    result.month = static_cast<unsigned>(parts.tm_mon + 1);
    result.day = static_cast<unsigned>(parts.tm_mday);
    result.hour = static_cast<unsigned>(parts.tm_hour);
    result.minute = static_cast<unsigned>(parts.tm_min);
    // A leap second reads as the last ordinary one, as SYSTEMTIME has no 60.
    result.second = static_cast<unsigned>(parts.tm_sec > 59 ? 59 : parts.tm_sec);
    return result;
}

}  // namespace vt4::platform
