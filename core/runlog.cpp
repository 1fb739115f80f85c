#include "core/runlog.h"

#include <cstdarg>
#include <cstdio>
#include <cwchar>
#include <exception>
#include <new>
#include <string>

#include "platform/failure_note.h"

namespace vt4 {

namespace {

// The whole message: the buffer grows until it fits. vswprintf also fails on
// text it cannot convert; past the largest size tried, what was formatted is
// kept.
std::wstring Format(const wchar_t* format, va_list args) {
    constexpr std::size_t kLargest = 1u << 16;
    std::wstring text(256, L'\0');
    for (;;) {
        va_list copy;
        va_copy(copy, args);
        const int n = std::vswprintf(text.data(), text.size(), format, copy);
        va_end(copy);
        if (n >= 0 && static_cast<std::size_t>(n) < text.size()) {
            text.resize(static_cast<std::size_t>(n));
            return text;
        }
        if (text.size() >= kLargest) {
            text.back() = L'\0';
            text.resize(std::wcslen(text.c_str()));
            return text;
        }
        text.assign(text.size() * 4, L'\0');
    }
}

}  // namespace

void LogPrint(const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    const std::wstring text = Format(format, args);
    va_end(args);
    CurrentRunEvents().Line(text);
}

int LogError(const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    const std::wstring text = Format(format, args);
    va_end(args);
    CurrentRunEvents().Error(text);
    // What the system could say about the failure (the program holding a
    // file, a path too long) follows on a line of its own, marked alike.
    const std::wstring note = platform::TakeFailureNote();
    if (!note.empty()) {
        const std::wstring mark = text.starts_with(L"warning: ") ? L"warning: " : L"error: ";
        CurrentRunEvents().Error(mark + note + L"\n");
    }
    return 0;
}

void LogUnexpectedFailure() {
    try {
        try {
            throw;
        } catch (const std::bad_alloc&) {
            LogError(L"error: not enough memory\n");
        } catch (const std::exception& e) {
            LogError(L"error: unexpected failure: %hs\n", e.what());
        } catch (...) {
            LogError(L"error: unexpected failure\n");
        }
    } catch (...) {
        // Nothing more can be reported.
    }
}

bool LogConfirm(const wchar_t* question) { return CurrentRunEvents().Ask(question); }

}  // namespace vt4
