/*
 * Formats progress counters as one line of text, with sizes in whole megabytes rounded down; the
 * texture line adds the average rate and the time left.
 */
#include "cli/progress_text.h"

#include <cstdint>
#include <cwchar>

namespace vt4::cli {
namespace {

// Below this the rate of the first few files says little.
constexpr double kFirstRateSeconds = 0.5;

unsigned long long Megabytes(std::uint64_t bytes) { return static_cast<unsigned long long>(bytes >> 20); }

std::wstring Duration(double seconds) {
    // Rounds before splitting, so 59.6 gives 1:00 and 3725 gives 1:02:05.
    const unsigned long long s = static_cast<unsigned long long>(seconds + 0.5);
    wchar_t text[48];
    if (s >= 3600)
        std::swprintf(text, 48, L"%llu:%02llu:%02llu", s / 3600, s / 60 % 60, s % 60);
    else
        std::swprintf(text, 48, L"%llu:%02llu", s / 60, s % 60);
    return text;
}

}  // namespace

std::wstring StepProgressText(const ProgressEvent& event) {
    if (event.total == 0) return std::wstring();
    // The division rounds down, so 999 of 1000 shows 99% and 100% waits for the end; a count
    // beyond the total is held at 100.
    const unsigned percent = static_cast<unsigned>(event.done >= event.total ? 100 : event.done * 100 / event.total);
    wchar_t text[200];
    std::swprintf(text, 200, L"%ls: %llu of %llu MB (%u%%)", event.step, Megabytes(event.done),
                  Megabytes(event.total), percent);
    return text;
}

std::wstring TextureProgressText(const TextureProgress& progress, double seconds) {
    wchar_t text[200];
    std::swprintf(text, 200, L"Upscaled textures: %u of %u files, %llu of %llu MB", progress.filesDone,
                  progress.fileCount, Megabytes(progress.bytesDone), Megabytes(progress.bytesTotal));
    std::wstring line = text;
    // With no bytes done the rate would be zero, and the time left is divided by it.
    if (seconds < kFirstRateSeconds || progress.bytesDone == 0) return line;
    const double bytesPerSecond = static_cast<double>(progress.bytesDone) / seconds;
    // The counts are unsigned, so a done above the total would wrap to a huge remainder. 100 of
    // 300 MB after 20 seconds gives 5.0 MB/s, 0:40 left.
    const std::uint64_t left = progress.bytesTotal > progress.bytesDone ? progress.bytesTotal - progress.bytesDone : 0;
    std::swprintf(text, 200, L", %.1f MB/s, %ls left", bytesPerSecond / 1048576.0,
                  Duration(static_cast<double>(left) / bytesPerSecond).c_str());
    return line + text;
}

}  // namespace vt4::cli
