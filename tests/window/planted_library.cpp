// A library planted beside a program under a system library's name, as a
// web page or another program could drop it into a Downloads folder. When
// any process loads it, it leaves a marker file beside itself,
// <its own file name>.loaded, holding the loading program's path, and then
// refuses to stay: it exports nothing the program wants, and a program that
// took it fails at its load instead of crashing. It links KERNEL32 alone.
#include <windows.h>

namespace {

void AppendLine(HANDLE file, const wchar_t* text) {
    DWORD written = 0;
    WriteFile(file, text, static_cast<DWORD>(lstrlenW(text) * sizeof(wchar_t)), &written, nullptr);
    WriteFile(file, L"\n", sizeof(wchar_t), &written, nullptr);
}

}  // namespace

extern "C" BOOL WINAPI PlantedMain(HINSTANCE self, DWORD reason, void*) {
    if (reason != DLL_PROCESS_ATTACH) return TRUE;
    wchar_t marker[MAX_PATH + 16] = {};
    const DWORD length = GetModuleFileNameW(self, marker, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return FALSE;
    lstrcatW(marker, L".loaded");
    wchar_t program[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    HANDLE file = CreateFileW(marker, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        AppendLine(file, program);
        CloseHandle(file);
    }
    return FALSE;
}
