// One line of progress on a terminal, redrawn in place: what to write to draw
// it, to take it down, and when a redraw is worth the terminal's time. Only
// the texts; the caller writes them.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

namespace vt4::cli {

class ProgressLine {
public:
    using Clock = std::chrono::steady_clock;

    // Whether a line drawn at `now` is due: always when none is up (at the
    // start, or after the run printed a line) and for the `last` of a step,
    // otherwise at most ten times a second (a terminal is slow next to a
    // digest or a decoder).
    bool Due(Clock::time_point now, bool last) const;

    // The text that draws `text` over the line drawn before: a carriage
    // return, the text, and blanks over what a longer earlier line left.
    std::wstring Draw(const std::wstring& text, Clock::time_point now);

    // The text that blanks the line and returns to its start, so that the
    // run's next line begins on a clean line; empty when nothing is drawn.
    std::wstring TakeDown();

private:
    std::size_t drawnChars_ = 0;
    Clock::time_point lastDraw_;
};

}  // namespace vt4::cli
