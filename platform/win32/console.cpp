// The standard streams: text to a console goes through WriteConsoleW, to
// anything else (a pipe, a file) as UTF-8 bytes. And cmd.exe's quoting.
#include <windows.h>

#include <algorithm>
#include <cstdio>

#include "platform/console.h"
#include "platform/text.h"

namespace vt4::platform {
namespace {

// Characters handed to one WriteConsoleW call.
constexpr std::size_t kConsolePiece = 8192;

bool WriteToConsole(HANDLE console, const std::wstring& text) {
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t piece = std::min(kConsolePiece, text.size() - at);
        // Never split a surrogate pair between two calls.
        if (piece < text.size() - at && text[at + piece - 1] >= 0xD800 && text[at + piece - 1] <= 0xDBFF) --piece;
        DWORD written = 0;
        if (!WriteConsoleW(console, text.data() + at, static_cast<DWORD>(piece), &written, nullptr) || written == 0)
            return false;
        at += written;
    }
    return true;
}

bool WriteBytes(HANDLE file, const std::string& bytes) {
    std::size_t at = 0;
    while (at < bytes.size()) {
        const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - at, 1024 * 1024));
        DWORD written = 0;
        if (!WriteFile(file, bytes.data() + at, piece, &written, nullptr) || written == 0) return false;
        at += written;
    }
    return true;
}

// Writes straight to the stream's handle, so nothing stays buffered in the
// process: the write is its own flush. Whatever the C library holds for the
// same stream goes out first, to keep the order.
int WriteStream(DWORD which, std::FILE* stream, const std::wstring& text) {
    std::fflush(stream);
    const HANDLE handle = GetStdHandle(which);
    if (handle == INVALID_HANDLE_VALUE || handle == nullptr) return EOF;
    DWORD mode = 0;
    const bool ok = GetConsoleMode(handle, &mode) ? WriteToConsole(handle, text) : WriteBytes(handle, WideToUtf8(text));
    return ok ? 0 : EOF;
}

}  // namespace

int WriteStdout(const std::wstring& text) { return WriteStream(STD_OUTPUT_HANDLE, stdout, text); }
int WriteStderr(const std::wstring& text) { return WriteStream(STD_ERROR_HANDLE, stderr, text); }

void InitConsole() {
    // Console text is written as UTF-16 through WriteConsoleW; the code page
    // only matters to what other code prints through the C library.
    SetConsoleOutputCP(CP_UTF8);
}

bool StderrIsTerminal() {
    DWORD mode = 0;
    const HANDLE handle = GetStdHandle(STD_ERROR_HANDLE);
    return handle != INVALID_HANDLE_VALUE && handle != nullptr && GetConsoleMode(handle, &mode) != 0;
}

bool ConsoleIsOwn() {
    // Only this program is attached: the console was made for it, as for a
    // double-click in Explorer; a console a person opened also holds cmd.exe.
    DWORD processes[2] = {};
    return GetConsoleProcessList(processes, 2) == 1;
}

std::wstring QuoteForShell(const std::wstring& text) {
    // A Windows path holds no double quote; a trailing backslash would
    // escape the closing quote for the program's own argument parsing.
    // cmd.exe has no way to write a control character in a command: it is
    // shown as '?', so that the line shows what a copy of it holds.
    std::wstring quoted = L"\"";
    for (const wchar_t c : text) quoted += c < 0x20 || (c >= 0x7F && c <= 0x9F) ? L'?' : c;
    if (!text.empty() && text.back() == L'\\') quoted += L'\\';
    return quoted + L"\"";
}

}  // namespace vt4::platform
