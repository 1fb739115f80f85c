#include "cli/progress_line.h"

#include <algorithm>
#include <chrono>
#include <cwchar>
#include <string>

#include "core/progress.h"
#include "core/runlog.h"
#include "platform/console.h"
#include "platform/console.h"

namespace vt4::cli {
namespace {

using Clock = std::chrono::steady_clock;

// At most ten redraws a second: a terminal is slow next to a digest.
constexpr auto kRedrawEvery = std::chrono::milliseconds(100);

std::size_t g_drawnChars = 0;
Clock::time_point g_lastDraw;

void TakeDown() {
    if (g_drawnChars == 0) return;
    platform::WriteStderr(L"\r" + std::wstring(g_drawnChars, L' ') + L"\r");
    g_drawnChars = 0;
}

void Draw(const ProgressEvent& event) {
    if (event.total == 0) return;  // nothing long to show
    const unsigned percent =
        static_cast<unsigned>(event.done * 100 / event.total);
    wchar_t text[160];
    std::swprintf(text, 160, L"%ls: %llu of %llu MB (%u%%)", event.step,
                  static_cast<unsigned long long>(event.done >> 20),
                  static_cast<unsigned long long>(event.total >> 20), percent);
    const std::wstring line = text;
    // Pad over a longer line drawn before.
    std::wstring out = L"\r" + line;
    if (line.size() < g_drawnChars) out += std::wstring(g_drawnChars - line.size(), L' ');
    platform::WriteStderr(out);
    g_drawnChars = std::max(g_drawnChars, line.size());
    g_lastDraw = Clock::now();
}

void OnProgress(const ProgressEvent& event) {
    switch (event.kind) {
        case ProgressKind::Start:
            Draw(event);
            break;
        case ProgressKind::Advance:
            if (Clock::now() - g_lastDraw >= kRedrawEvery || event.done == event.total) Draw(event);
            break;
        case ProgressKind::Finish:
            TakeDown();
            break;
    }
}

}  // namespace

void StartProgressLine() {
    if (!platform::StderrIsTerminal()) return;
    ProgressSink = OnProgress;
    LogBeforeStreamWrite = TakeDown;
}

}  // namespace vt4::cli
