#include "platform/entry.h"
#include "platform/console.h"
#include "platform/dll_search.h"
#include "platform/redirection_guard.h"

int wmain(int argc, wchar_t** argv) {
    // First, before anything loads a library: none beside the program counts.
    vt4::platform::RestrictDllSearch();
    // Links planted by users without administrator rights are refused
    // wherever Windows has the guard; elsewhere the program goes without.
    vt4::platform::TurnOnRedirectionGuard();
    vt4::platform::InitConsole();
    std::vector<std::wstring> args(argv, argv + argc);
    return ConsoleMain(args);
}
