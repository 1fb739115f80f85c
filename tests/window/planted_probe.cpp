// Loads libraries by their bare names, as the system does for a program on
// demand, and says where each came from. With --restricted it first restricts
// the library search as the setup programs do; without, it is a program that
// lacks the protection.
//   vt4plantedprobe [--restricted] <library name>...
#include <windows.h>

#include <cstdio>
#include <cwchar>

#include "platform/dll_search.h"

int wmain(int argc, wchar_t** argv) {
    int first = 1;
    if (argc > 1 && std::wcscmp(argv[1], L"--restricted") == 0) {
        if (vt4::platform::RestrictDllSearch() != vt4::platform::DllSearch::SystemFolderOnly) {
            std::fwprintf(stderr, L"the library search could not be restricted\n");
            return 1;
        }
        first = 2;
    }
    for (int i = first; i < argc; ++i) {
        const HMODULE library = LoadLibraryW(argv[i]);
        wchar_t path[MAX_PATH] = L"(not loaded)";
        if (library) GetModuleFileNameW(library, path, MAX_PATH);
        std::wprintf(L"%ls: %ls\n", argv[i], path);
    }
    return 0;
}
