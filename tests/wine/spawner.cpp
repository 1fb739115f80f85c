// Starts a child program that lives on, and ends at once: the Wine wrapper's
// test runs it to show that such a child cannot keep the wrapper's output open.
//   vt4spawner <exit status> [<child program> [arguments...]]
// The child inherits the standard handles, as Wine's own helpers do. The
// program prints "vt4spawner: waiting for input" on standard output before it
// reads, then one line naming what it read from standard input (up to the
// first line's end, at most 80 characters, any but printable ASCII shown as
// '?'), one line on standard error, and exits with the given status.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        std::fputs("usage: vt4spawner <exit status> [<child program> [arguments...]]\n", stderr);
        return 2;
    }
    const int status = std::wcstol(argv[1], nullptr, 10);

    std::wstring command;
    for (int i = 2; i < argc; ++i) {
        if (!command.empty()) command += L' ';
        command += argv[i];
    }
    if (!command.empty()) {
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
            std::fprintf(stderr, "vt4spawner: cannot start %ls (error %lu)\n", command.c_str(), GetLastError());
            return 2;
        }
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }

    std::puts("vt4spawner: waiting for input");
    std::fflush(stdout);
    std::string input;
    for (int c = std::getchar(); c != EOF && c != '\n' && c != '\r' && input.size() < 80; c = std::getchar())
        input += c >= ' ' && c <= '~' ? static_cast<char>(c) : '?';
    std::printf("vt4spawner: read \"%s\", exiting with %d\n", input.c_str(), status);
    std::fflush(stdout);
    std::fprintf(stderr, "vt4spawner: %s\n", command.empty() ? "no child" : "the child runs on");
    return status;
}
