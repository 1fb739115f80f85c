#include "platform/entry.h"
#include "platform/console.h"
#include "platform/dll_search.h"

int wmain(int argc, wchar_t** argv) {
    // First, before anything loads a library: none beside the program counts.
    vt4::platform::RestrictDllSearch();
    vt4::platform::InitConsole();
    std::vector<std::wstring> args(argv, argv + argc);
    return ConsoleMain(args);
}
