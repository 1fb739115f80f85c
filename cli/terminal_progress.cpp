#include "cli/terminal_progress.h"

#include <mutex>
#include <string>

#include "cli/progress_line.h"
#include "cli/progress_text.h"
#include "core/progress.h"
#include "core/runlog.h"
#include "media/texture_extract.h"
#include "platform/console.h"

namespace vt4::cli {
namespace {

using Clock = ProgressLine::Clock;

// The texture extraction reports from its decoder threads while the run's own
// thread prints: one lock keeps each line and each redraw whole.
std::mutex g_lock;
ProgressLine g_line;
Clock::time_point g_textureStart;

void DrawIfDue(const std::wstring& text, bool last) {
    const Clock::time_point now = Clock::now();
    if (text.empty() || !g_line.Due(now, last)) return;
    platform::WriteStderr(g_line.Draw(text, now));
}

void OnStepProgress(const ProgressEvent& event) {
    std::lock_guard<std::mutex> guard(g_lock);
    if (event.kind == ProgressKind::Finish) {
        const std::wstring clear = g_line.TakeDown();
        if (!clear.empty()) platform::WriteStderr(clear);
        return;
    }
    DrawIfDue(StepProgressText(event), event.done >= event.total);
}

void OnTextureProgress(const TextureProgress& progress) {
    std::lock_guard<std::mutex> guard(g_lock);
    // The extraction counts its files one by one from the first.
    if (progress.filesDone <= 1) g_textureStart = Clock::now();
    const double seconds = std::chrono::duration<double>(Clock::now() - g_textureStart).count();
    DrawIfDue(TextureProgressText(progress, seconds), progress.filesDone >= progress.fileCount);
}

int WriteRunLine(bool error, const std::wstring& text) {
    std::lock_guard<std::mutex> guard(g_lock);
    const std::wstring clear = g_line.TakeDown();
    if (!clear.empty()) platform::WriteStderr(clear);
    return error ? platform::WriteStderr(text) : platform::WriteStdout(text);
}

}  // namespace

void StartProgressLine() {
    if (!platform::StderrIsTerminal()) return;
    ProgressSink = OnStepProgress;
    TextureProgressSink = OnTextureProgress;
    LogStreamWriter = WriteRunLine;
}

}  // namespace vt4::cli
