#include "tests/support/child_process.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/text.h"
#endif

namespace vt4::test {

#ifdef _WIN32

namespace {

// One argument as CommandLineToArgvW reads it back.
std::wstring Quoted(const std::wstring& argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) return argument;
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, L'\\');
    return out + L"\"";
}

// Under Wine a process that ends itself while other threads of its own run
// can stop half way, held by a lock that one of the threads it ended had
// taken, and never end. So a child that ends itself (EndProcessNow) first
// writes the status it ends with into a small shared block that its parent
// made for it, named after its process id; a child that does not end within
// kEndingWait of that is ended by the parent with that status.
constexpr ULONGLONG kEndingWait = 5000;

struct EndingNote {
    volatile LONG ending;  // 1 once the child ends itself
    volatile LONG code;
};

std::wstring EndingNoteName(DWORD processId) { return L"vt4-ending-" + std::to_wstring(processId); }

}  // namespace

bool RunChildProcess(const std::wstring& program, const std::vector<std::wstring>& arguments, int& exitCode) {
    std::wstring commandLine = Quoted(program);
    for (const std::wstring& argument : arguments) commandLine += L" " + Quoted(argument);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr,
                        nullptr, &startup, &process))
        return false;
    // Made before the child runs; zero-filled.
    HANDLE mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(EndingNote),
                                        EndingNoteName(process.dwProcessId).c_str());
    auto* note =
        mapping ? static_cast<EndingNote*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, sizeof(EndingNote))) : nullptr;
    ResumeThread(process.hThread);
    ULONGLONG endingSince = 0;
    while (WaitForSingleObject(process.hProcess, 100) == WAIT_TIMEOUT) {
        if (!note || !note->ending) continue;
        const ULONGLONG now = GetTickCount64();
        if (endingSince == 0) endingSince = now;
        if (now - endingSince >= kEndingWait) TerminateProcess(process.hProcess, static_cast<UINT>(note->code));
    }
    DWORD code = 0;
    const bool ok = GetExitCodeProcess(process.hProcess, &code) != 0;
    if (note) UnmapViewOfFile(note);
    if (mapping) CloseHandle(mapping);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    exitCode = static_cast<int>(code);
    return ok;
}

void NoteEnding(int code) {
    HANDLE mapping = OpenFileMappingW(FILE_MAP_WRITE, FALSE, EndingNoteName(GetCurrentProcessId()).c_str());
    if (!mapping) return;  // not started by RunChildProcess
    if (auto* note = static_cast<EndingNote*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, sizeof(EndingNote)))) {
        note->code = code;
        MemoryBarrier();
        note->ending = 1;
    }
    // The mapping stays open until the process has ended.
}

void EndProcessNow(int code) {
    NoteEnding(code);
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(code));
    // TerminateProcess on the own process does not return; this is for the compiler.
    for (;;) ExitProcess(static_cast<UINT>(code));
}

#else

bool RunChildProcess(const std::wstring& program, const std::vector<std::wstring>& arguments, int& exitCode) {
    std::vector<std::string> texts{platform::WideToUtf8(program)};
    for (const std::wstring& argument : arguments) texts.push_back(platform::WideToUtf8(argument));
    std::vector<char*> argv;
    for (std::string& text : texts) argv.push_back(text.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int started = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) return false;
    int status = 0;
    while (::waitpid(child, &status, 0) < 0)
        if (errno != EINTR) return false;
    exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return true;
}

void NoteEnding(int) {}

void EndProcessNow(int code) { ::_exit(code); }

#endif

}  // namespace vt4::test
