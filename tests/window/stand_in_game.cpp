// Stands in for the game when a test presses Play: it writes how it was
// started (its working folder, then its command line after the program) to
// play-record.txt beside itself and ends. Started with --wait it only waits,
// as a running game does, until the test ends it.
//
// It runs inside a sample game folder, whose libraries are stand-ins that may
// carry the C runtime's names, so it uses KERNEL32 alone: no C runtime.
#include <windows.h>

namespace {

wchar_t gText[1024];
char gBytes[4096];
wchar_t gPath[MAX_PATH];

int Append(int at, const wchar_t* text) {
    while (*text && at < 1023) gText[at++] = *text++;
    gText[at] = L'\0';
    return at;
}

// The command line after the program's own path.
const wchar_t* Arguments() {
    const wchar_t* c = GetCommandLineW();
    if (*c == L'"') {
        ++c;
        while (*c && *c != L'"') ++c;
        if (*c) ++c;
    } else {
        while (*c && *c != L' ' && *c != L'\t') ++c;
    }
    while (*c == L' ' || *c == L'\t') ++c;
    return c;
}

bool Same(const wchar_t* a, const wchar_t* b) {
    while (*a && *a == *b) ++a, ++b;
    return *a == *b;
}

}  // namespace

extern "C" void StandInMain() {
    const wchar_t* arguments = Arguments();
    if (Same(arguments, L"--wait")) {
        Sleep(60 * 1000);
        ExitProcess(0);
    }
    int at = 0;
    GetCurrentDirectoryW(MAX_PATH, gPath);
    at = Append(at, gPath);
    at = Append(at, L"\n");
    at = Append(at, arguments);
    at = Append(at, L"\n");

    const DWORD length = GetModuleFileNameW(nullptr, gPath, MAX_PATH);
    DWORD slash = length;
    while (slash > 0 && gPath[slash - 1] != L'\\') --slash;
    const wchar_t name[] = L"play-record.txt";
    for (DWORD i = 0; i < sizeof name / sizeof name[0] && slash + i < MAX_PATH; ++i) gPath[slash + i] = name[i];

    const int size = WideCharToMultiByte(CP_UTF8, 0, gText, at, gBytes, sizeof gBytes, nullptr, nullptr);
    HANDLE file = CreateFileW(gPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) ExitProcess(1);
    DWORD written = 0;
    WriteFile(file, gBytes, static_cast<DWORD>(size), &written, nullptr);
    CloseHandle(file);
    ExitProcess(0);
}
