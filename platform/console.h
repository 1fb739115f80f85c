// The program's console: standard output and standard error.
#pragma once

#include <string>

namespace vt4::platform {

// Writes text to standard output or standard error, encoded for the console,
// and flushes it. Returns the flush's result (0 on success).
int WriteStdout(const std::wstring& text);
int WriteStderr(const std::wstring& text);
// Prepares the console for the text the program writes.
void InitConsole();
// Whether standard error reaches a person at a terminal (progress bars are
// drawn only then).
bool StderrIsTerminal();
// Whether the console was made for this program alone, as when it was started
// with a double-click: it closes as soon as the program ends, before anyone
// could read it. Never on a POSIX system.
bool ConsoleIsOwn();

// `text` as one word for the system's command shell, ready to paste: in
// single quotes for a POSIX shell, in double quotes for cmd.exe.
std::wstring QuoteForShell(const std::wstring& text);

}  // namespace vt4::platform
