/*
 * Turns progress events into the text of one line. ProgressText picks the form by whether the step
 * counts files, and the file form adds a rate and the time left from the seconds its caller passes
 * in, which ProgressClock can supply. Apart from that clock nothing is kept between events.
 */
#include "core/progress_text.h"

#include <cstdint>
#include <cwchar>

namespace vt4 {
namespace {

// Below this the rate of the first few files says little.
constexpr double kFirstRateSeconds = 0.5;

unsigned long long Megabytes(std::uint64_t bytes) { return static_cast<unsigned long long>(bytes >> 20); }

// Rounds to the nearest second before splitting, so 59.6 becomes "1:00" and not "0:60"; 3725
// becomes "1:02:05".
std::wstring Duration(double seconds) {
    const unsigned long long s = static_cast<unsigned long long>(seconds + 0.5);
    wchar_t text[48];
    if (s >= 3600) std::swprintf(text, 48, L"%llu:%02llu:%02llu", s / 3600, s / 60 % 60, s % 60);
    else std::swprintf(text, 48, L"%llu:%02llu", s / 60, s % 60);
    return text;
}

}  // namespace

unsigned ProgressPercent(const ProgressEvent& event) {
    // Also keeps a total of 0 out of the division. Below the total the division rounds down, so
    // 199 of 200 shows 99 and 100 appears only at the end.
    if (event.done >= event.total) return 100;
    return static_cast<unsigned>(event.done * 100 / event.total);
}

bool ProgressComplete(const ProgressEvent& event) {
    // With files counted the bytes are ignored, so a last file still has to be reported after its
    // bytes are.
    return event.fileCount > 0 ? event.filesDone >= event.fileCount : event.done >= event.total;
}

std::wstring StepProgressText(const ProgressEvent& event) {
    if (event.total == 0) return std::wstring();
    wchar_t text[200];
    std::swprintf(text, 200, L"%ls: %llu of %llu MB (%u%%)", event.step, Megabytes(event.done), Megabytes(event.total),
                  ProgressPercent(event));
    return text;
}

std::wstring TextureProgressText(const ProgressEvent& event, double seconds) {
    wchar_t text[200];
    std::swprintf(text, 200, L"%ls: %u of %u files, %llu of %llu MB", event.step, event.filesDone, event.fileCount,
                  Megabytes(event.done), Megabytes(event.total));
    std::wstring line = text;
    // With no bytes done the rate would be 0, and the time left would divide by it.
    if (seconds < kFirstRateSeconds || event.done == 0) return line;
    const double bytesPerSecond = static_cast<double>(event.done) / seconds;
    // The subtraction is unsigned and would wrap if `done` passed the total. For 100 of 400 MB in
    // 20 seconds the rate is 5.0 MB/s and the 300 MB left give "1:00 left".
    const std::uint64_t left = event.total > event.done ? event.total - event.done : 0;
    std::swprintf(text, 200, L", %.1f MB/s, %ls left", bytesPerSecond / 1048576.0,
                  Duration(static_cast<double>(left) / bytesPerSecond).c_str());
    return line + text;
}

std::wstring ProgressText(const ProgressEvent& event, double seconds) {
    return event.fileCount > 0 ? TextureProgressText(event, seconds) : StepProgressText(event);
}

// Up to the first file the start moves along with `now` and the result is 0, which
// TextureProgressText takes as too early for a rate. A new step restarts the clock the same way,
// so its early events must be passed in too.
double ProgressClock::Seconds(const ProgressEvent& event, Clock::time_point now) {
    // The step counts its files one by one from the first.
    if (event.filesDone <= 1) firstFile_ = now;
    return std::chrono::duration<double>(now - firstFile_).count();
}

}  // namespace vt4
