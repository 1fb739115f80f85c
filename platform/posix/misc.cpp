// Time, threads, console and the COM stand-ins.
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <thread>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/processes.h"
#include "platform/shortcuts.h"
#include "platform/text.h"

namespace vt4::platform {
namespace {

int WriteStream(std::FILE* stream, const std::wstring& text) {
    const std::string bytes = WideToUtf8(text);
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size();
    const int flushed = std::fflush(stream);
    // A short write is a failure even when what remained flushed cleanly.
    return written ? flushed : EOF;
}

}  // namespace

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

unsigned HardwareThreads() {
    const unsigned count = std::thread::hardware_concurrency();
    return count == 0 ? 1 : count;
}

int WriteStdout(const std::wstring& text) { return WriteStream(stdout, text); }
int WriteStderr(const std::wstring& text) { return WriteStream(stderr, text); }

void InitConsole() {}

bool ComInitialize() { return true; }
void ComUninitialize() {}

}  // namespace vt4::platform
