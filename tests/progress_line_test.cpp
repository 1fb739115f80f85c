// The console's progress line: what it writes to draw, redraw and take down
// the line, how often, and the texts of the movie, digest and texture steps.
#include <gtest/gtest.h>

#include <chrono>

#include "cli/progress_line.h"
#include "cli/terminal_progress.h"
#include "core/progress_text.h"

namespace vt4::cli {
namespace {

using Clock = ProgressLine::Clock;
using std::chrono::milliseconds;

TEST(ProgressLine, RedrawsInPlaceBlanksWhatALongerLineLeftAndTakesItselfDown) {
    ProgressLine line;
    const Clock::time_point t0{};
    EXPECT_EQ(line.TakeDown(), L"");  // nothing drawn yet
    const std::wstring first = L"Checking files: 1 of 20 MB (5%)";
    EXPECT_EQ(line.Draw(first, t0), L"\r" + first);
    // Shorter text: the rest of the earlier line is blanked.
    EXPECT_EQ(line.Draw(L"abc", t0), L"\rabc" + std::wstring(first.size() - 3, L' '));
    // Taken down over the longest line drawn, back at the start of the line.
    EXPECT_EQ(line.TakeDown(), L"\r" + std::wstring(first.size(), L' ') + L"\r");
    EXPECT_EQ(line.TakeDown(), L"");
    EXPECT_EQ(line.Draw(L"xy", t0), L"\rxy");
}

TEST(ProgressLine, RedrawsAtMostTenTimesASecondButAlwaysTheLastAndAfterATakeDown) {
    ProgressLine line;
    const Clock::time_point t0 = Clock::now();
    EXPECT_TRUE(line.Due(t0, false));
    line.Draw(L"a", t0);
    EXPECT_FALSE(line.Due(t0 + milliseconds(99), false));
    EXPECT_TRUE(line.Due(t0 + milliseconds(99), true));
    EXPECT_TRUE(line.Due(t0 + milliseconds(100), false));
    // A line the run printed took it down: it comes back at once.
    line.TakeDown();
    EXPECT_TRUE(line.Due(t0 + milliseconds(1), false));
}

TEST(ProgressText, StepsInMegabytesAndPercent) {
    constexpr std::uint64_t MiB = 1u << 20;
    const struct {
        std::uint64_t done, total;
        const wchar_t* text;
    } cases[] = {
        {0, 0, L""},  // nothing long to show
        {0, 10 * MiB, L"Upscaled movies: 0 of 10 MB (0%)"},
        {3 * MiB + 5, 10 * MiB, L"Upscaled movies: 3 of 10 MB (30%)"},
        {10 * MiB, 10 * MiB, L"Upscaled movies: 10 of 10 MB (100%)"},
        {5000ull * 1024 * MiB, 5000ull * 1024 * MiB, L"Upscaled movies: 5120000 of 5120000 MB (100%)"},
    };
    for (const auto& c : cases) {
        ProgressEvent event;
        event.kind = ProgressKind::Advance;
        event.step = L"Upscaled movies";
        event.done = c.done;
        event.total = c.total;
        EXPECT_EQ(StepProgressText(event), c.text) << c.done << " of " << c.total;
        EXPECT_EQ(ProgressText(event, 5.0), c.text);
    }
}

TEST(ProgressText, TexturesInFilesAndMegabytesWithRateAndTimeLeft) {
    constexpr std::uint64_t MiB = 1u << 20;
    const struct {
        std::uint32_t files, count;
        std::uint64_t done, total;
        double seconds;
        const wchar_t* text;
    } cases[] = {
        // Too early for a rate.
        {1, 4002, 0, 1024 * MiB, 0.0, L"Upscaled textures: 1 of 4002 files, 0 of 1024 MB"},
        {10, 4002, 5 * MiB, 1024 * MiB, 0.2, L"Upscaled textures: 10 of 4002 files, 5 of 1024 MB"},
        {800, 4002, 200 * MiB, 1024 * MiB, 2.0,
         L"Upscaled textures: 800 of 4002 files, 200 of 1024 MB, 100.0 MB/s, 0:08 left"},
        {4002, 4002, 1024 * MiB, 1024 * MiB, 8.0,
         L"Upscaled textures: 4002 of 4002 files, 1024 of 1024 MB, 128.0 MB/s, 0:00 left"},
        {5, 9000, 1 * MiB, 3601 * MiB, 1.0,
         L"Upscaled textures: 5 of 9000 files, 1 of 3601 MB, 1.0 MB/s, 1:00:00 left"},
    };
    for (const auto& c : cases) {
        ProgressEvent progress;
        progress.kind = ProgressKind::Advance;
        progress.step = L"Upscaled textures";
        progress.filesDone = c.files;
        progress.fileCount = c.count;
        progress.done = c.done;
        progress.total = c.total;
        EXPECT_EQ(TextureProgressText(progress, c.seconds), c.text) << c.files << " files";
        // A step that counts files is drawn in files.
        EXPECT_EQ(ProgressText(progress, c.seconds), c.text);
    }
}

// The console's events on a terminal: the line is drawn on standard error,
// taken down before a line of the run and when its step ends.
TEST(TerminalEvents, DrawTheStepAndTakeItDownBeforeARunLineAndAtTheEnd) {
    constexpr std::uint64_t MiB = 1u << 20;
    TerminalEvents events;
    ProgressEvent event;
    event.step = L"Upscaled movies";
    event.total = 10 * MiB;
    const std::wstring first = L"Upscaled movies: 0 of 10 MB (0%)";
    const std::wstring last = L"Upscaled movies: 10 of 10 MB (100%)";
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    events.Progress(event);
    events.Line(L"Keeping your own vt4patch-hd\\intro.mp4\n");
    event.kind = ProgressKind::Advance;
    event.done = 10 * MiB;
    events.Progress(event);
    event.kind = ProgressKind::Finish;
    events.Progress(event);
    events.Error(L"error: x\n");
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, "Keeping your own vt4patch-hd\\intro.mp4\n");
    const auto down = [](std::size_t chars) { return "\r" + std::string(chars, ' ') + "\r"; };
    EXPECT_EQ(err, "\r" + std::string(first.begin(), first.end()) + down(first.size()) + "\r" +
                       std::string(last.begin(), last.end()) + down(last.size()) + "error: x\n");
}

}  // namespace
}  // namespace vt4::cli
