// The console: the standard streams as UTF-8 text, and the shell's quoting.
#include <unistd.h>

#include <cstdio>
#include <cwchar>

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

// The C0 and C1 controls and DEL, which terminals act on, and the
// characters that change the direction in which the rest of a line is shown.
bool IsControlCharacter(wchar_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x200E || c == 0x200F || (c >= 0x2028 && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

}  // namespace

int WriteStdout(const std::wstring& text) { return WriteStream(stdout, text); }
int WriteStderr(const std::wstring& text) { return WriteStream(stderr, text); }

void InitConsole() {}

bool StderrIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

std::wstring QuoteForShell(const std::wstring& text) {
    bool control = false;
    for (const wchar_t c : text) control = control || IsControlCharacter(c);
    if (!control) {
        // Nothing is special inside single quotes; a quote itself ends them,
        // is escaped, and they start again.
        std::wstring quoted = L"'";
        for (const wchar_t c : text) quoted += c == L'\'' ? std::wstring(L"'\\''") : std::wstring(1, c);
        return quoted + L"'";
    }
    // A control character would reach the terminal as it is and could make
    // the line show another command than the one copied: in $'...' the shell
    // reads each of them back from its \xHH bytes, and the line shows only
    // printable text.
    std::wstring quoted = L"$'";
    for (const wchar_t c : text) {
        if (c == L'\\' || c == L'\'') {
            quoted += L'\\';
            quoted += c;
        } else if (IsControlCharacter(c)) {
            for (const unsigned char byte : WideToUtf8(std::wstring(1, c))) {
                wchar_t hex[8];
                std::swprintf(hex, 8, L"\\x%02x", byte);
                quoted += hex;
            }
        } else {
            quoted += c;
        }
    }
    return quoted + L"'";
}

}  // namespace vt4::platform
