// The console: the standard streams as UTF-8 text, and the shell's quoting.
#include <unistd.h>

#include <cstdio>

#include "platform/console.h"
#include "platform/text.h"

namespace vt4::platform {
namespace {

int WriteStream(std::FILE* stream, const std::wstring& text) {
    const std::string bytes = WideToUtf8(text);
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size();
    const int flushed = std::fflush(stream);
    // A short write is a failure even when what remained flushed cleanly.
    return written ? flushed : EOF;
}

}  // namespace

int WriteStdout(const std::wstring& text) { return WriteStream(stdout, text); }
int WriteStderr(const std::wstring& text) { return WriteStream(stderr, text); }

void InitConsole() {}

bool StderrIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

bool ConsoleIsOwn() { return false; }

std::wstring QuoteForShell(const std::wstring& text) {
    // Nothing is special inside single quotes; a quote itself ends them,
    // is escaped, and they start again.
    std::wstring quoted = L"'";
    for (const wchar_t c : text) quoted += c == L'\'' ? std::wstring(L"'\\''") : std::wstring(1, c);
    return quoted + L"'";
}

}  // namespace vt4::platform
