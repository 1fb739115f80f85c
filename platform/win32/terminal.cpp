#include "platform/console.h"

#include <windows.h>

namespace vt4::platform {

bool StderrIsTerminal() {
    DWORD mode = 0;
    const HANDLE handle = GetStdHandle(STD_ERROR_HANDLE);
    return handle != INVALID_HANDLE_VALUE && handle != nullptr && GetConsoleMode(handle, &mode) != 0;
}

}  // namespace vt4::platform

namespace vt4::platform {

std::wstring QuoteForShell(const std::wstring& text) {
    // A Windows path holds no double quote; a trailing backslash would
    // escape the closing quote for the program's own argument parsing.
    std::wstring quoted = L"\"" + text;
    if (!text.empty() && text.back() == L'\\') quoted += L'\\';
    return quoted + L"\"";
}

}  // namespace vt4::platform
