/*
 * Remembers how wide the line on screen is, so that a redraw or a removal can blank all of it.
 */
#include "cli/progress_line.h"

namespace vt4::cli {

namespace {
constexpr auto kRedrawEvery = std::chrono::milliseconds(100);
}

bool ProgressLine::Due(Clock::time_point now, bool last) const {
    return last || drawnChars_ == 0 || now - lastDraw_ >= kRedrawEvery;
}

std::wstring ProgressLine::Draw(const std::wstring& text, Clock::time_point now) {
    std::wstring out = L"\r" + text;
    if (text.size() < drawnChars_) out.append(drawnChars_ - text.size(), L' ');
    // The width only grows until TakeDown: after 20 characters, a 15-character text gets 5 blanks
    // and the width stays 20.
    if (text.size() > drawnChars_) drawnChars_ = text.size();
    lastDraw_ = now;
    return out;
}

std::wstring ProgressLine::TakeDown() {
    if (drawnChars_ == 0) return std::wstring();
    std::wstring out = L"\r" + std::wstring(drawnChars_, L' ') + L"\r";
    drawnChars_ = 0;
    return out;
}

}  // namespace vt4::cli
