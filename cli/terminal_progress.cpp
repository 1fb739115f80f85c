/*
 * Writes run lines and the redrawn progress line to the console; the three public methods take the
 * same lock, and the two that print lines clear the progress line first.
 */
#include "cli/terminal_progress.h"

#include "platform/console.h"

namespace vt4::cli {

// Callers already hold lock_, and std::mutex is not recursive, so it must not be taken again here.
void TerminalEvents::TakeDown() {
    const std::wstring clear = line_.TakeDown();
    if (!clear.empty()) platform::WriteStderr(clear);
}

void TerminalEvents::Line(const std::wstring& text) {
    std::lock_guard<std::mutex> guard(lock_);
    TakeDown();
    platform::WriteStdout(text);
}

void TerminalEvents::Error(const std::wstring& text) {
    std::lock_guard<std::mutex> guard(lock_);
    TakeDown();
    platform::WriteStderr(text);
}

void TerminalEvents::Progress(const ProgressEvent& event) {
    std::lock_guard<std::mutex> guard(lock_);
    if (event.kind == ProgressKind::Finish) {
        TakeDown();
        return;
    }
    const ProgressLine::Clock::time_point now = ProgressLine::Clock::now();
    const std::wstring text = ProgressText(event, clock_.Seconds(event, now));
    if (text.empty() || !line_.Due(now, ProgressComplete(event))) return;
    platform::WriteStderr(line_.Draw(text, now));
}

}  // namespace vt4::cli
