#include "platform/entry.h"
#include "platform/console.h"

int wmain(int argc, wchar_t** argv) {
    vt4::platform::InitConsole();
    std::vector<std::wstring> args(argv, argv + argc);
    return ConsoleMain(args);
}
