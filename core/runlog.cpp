#include "core/runlog.h"

#include <cstdarg>
#include <cstdio>
#include <cwchar>
#include <exception>
#include <new>
#include <string>

#include "platform/console.h"

namespace vt4 {

LogSinkFn LogSink = nullptr;
LogStreamWriterFn LogStreamWriter = nullptr;

namespace {

enum class Stream { Out, Err };

// Formats into a stack buffer of 2048 characters for the sink; the standard
// streams get the whole message.
int Emit(Stream stream, const wchar_t* format, va_list args) {
    if (LogSink) {
        wchar_t buffer[LogSinkMaxChars + 1];
        buffer[0] = L'\0';
        std::vswprintf(buffer, LogSinkMaxChars + 1, format, args);
        buffer[LogSinkMaxChars] = L'\0';  // a cut message is still terminated
        return LogSink(buffer);
    }
    // Grow the buffer until the message fits. vswprintf also fails on text it
    // cannot convert; past the largest size tried, what was formatted is kept.
    constexpr std::size_t kLargest = 1u << 16;
    std::wstring text(256, L'\0');
    for (;;) {
        va_list copy;
        va_copy(copy, args);
        const int n = std::vswprintf(text.data(), text.size(), format, copy);
        va_end(copy);
        if (n >= 0 && static_cast<std::size_t>(n) < text.size()) {
            text.resize(static_cast<std::size_t>(n));
            break;
        }
        if (text.size() >= kLargest) {
            text.back() = L'\0';
            text.resize(std::wcslen(text.c_str()));
            break;
        }
        text.assign(text.size() * 4, L'\0');
    }
    if (LogStreamWriter) return LogStreamWriter(stream == Stream::Err, text);
    return stream == Stream::Out ? platform::WriteStdout(text) : platform::WriteStderr(text);
}

}  // namespace

void LogPrint(const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    Emit(Stream::Out, format, args);
    va_end(args);
}

int LogError(const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    const int result = Emit(Stream::Err, format, args);
    va_end(args);
    return result;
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

bool LogConfirm(const wchar_t* question) {
    LogPrint(L"%ls [y/N] ", question);
    wchar_t answer[32] = {};
    if (!std::fgetws(answer, 32, stdin)) return false;
    return answer[0] == L'y' || answer[0] == L'Y';
}

}  // namespace vt4
