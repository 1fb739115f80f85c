// The console's run events: the run's lines on the standard streams and, on a
// terminal, the progress of its long steps as one line on standard error,
// redrawn in place.
#pragma once

#include <mutex>
#include <string>

#include "cli/progress_line.h"
#include "core/progress_text.h"
#include "core/run_events.h"

namespace vt4::cli {

// The standard streams with a progress line. The line is taken down before
// every line the run prints, so the two never share a line, and when its
// step ends.
class TerminalEvents : public StreamEvents {
public:
    void Line(const std::wstring& text) override;
    void Error(const std::wstring& text) override;
    void Progress(const ProgressEvent& event) override;

private:
    void TakeDown();
    // The texture decoders report while the run's own thread prints: one
    // lock keeps each line and each redraw whole.
    std::mutex lock_;
    ProgressLine line_;
    ProgressClock clock_;
};

// Only the error output, on standard error: a JSON answer is the only thing
// on standard output. No progress.
class ErrorsOnlyEvents : public StreamEvents {
public:
    void Line(const std::wstring&) override {}
};

}  // namespace vt4::cli
