/* Stands in for VT4Hire.exe in the Wine end-to-end test. It loads ddraw.dll and
   dinput.dll as the game does and tells whether it got the patch's copies
   (they export VT4ProbeMarker) or Wine's built-in ones. It writes what it
   found to probe.txt beside itself, also when a shortcut started it, and exits
   with 0 when both DLLs were the patch's, 10 when neither was, 11 otherwise.
   It uses kernel32 alone: the game folder holds placeholder copies of the C
   runtime DLLs, which a program linked against them could not load. */
#include <windows.h>

static void Append(char* report, const char* text) { lstrcatA(report, text); }

void ProbeMain(void) {
    static const char* const names[] = {"ddraw.dll", "dinput.dll"};
    char report[1024] = "";
    int found = 0;
    for (int i = 0; i < 2; ++i) {
        HMODULE module = LoadLibraryA(names[i]);
        const int patched = module != NULL && GetProcAddress(module, "VT4ProbeMarker") != NULL;
        found += patched;
        Append(report, names[i]);
        Append(report, patched ? ": patch\r\n" : ": builtin\r\n");
    }
    const char* command = GetCommandLineA();
    if (lstrlenA(command) < 512) {
        Append(report, "command line: ");
        Append(report, command);
        Append(report, "\r\n");
    }

    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), report, (DWORD)lstrlenA(report), &written, NULL);
    char path[MAX_PATH + 16];
    const DWORD n = GetModuleFileNameA(NULL, path, MAX_PATH);
    int slash = -1;
    for (DWORD i = 0; i < n && n < MAX_PATH; ++i)
        if (path[i] == '\\') slash = (int)i;
    if (slash >= 0) {
        lstrcpyA(path + slash + 1, "probe.txt");
        HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
        if (file != INVALID_HANDLE_VALUE) {
            WriteFile(file, report, (DWORD)lstrlenA(report), &written, NULL);
            CloseHandle(file);
        }
    }
    ExitProcess(found == 2 ? 0 : found == 0 ? 10 : 11);
}
