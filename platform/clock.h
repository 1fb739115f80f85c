// The time of day.
#pragma once

namespace vt4::platform {

struct UtcTime {
    unsigned year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};
// The current time in UTC, to the second.
UtcTime UtcNow();

}  // namespace vt4::platform
