#include "platform/console.h"

#include <unistd.h>

namespace vt4::platform {

bool StderrIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

}  // namespace vt4::platform

namespace vt4::platform {

std::wstring QuoteForShell(const std::wstring& text) {
    // Nothing is special inside single quotes; a quote itself ends them,
    // is escaped, and they start again.
    std::wstring quoted = L"'";
    for (const wchar_t c : text) quoted += c == L'\'' ? std::wstring(L"'\\''") : std::wstring(1, c);
    return quoted + L"'";
}

}  // namespace vt4::platform
