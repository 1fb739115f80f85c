// A program that only waits: the process-check tests start copies of it under
// other names. It ends by itself after a minute in case a test cannot end it.
//   vt4sleeper                        waits
//   vt4sleeper --stuck-ending <code>  notes that it ends with <code>, as a
//                                     crash-test child that ends itself does,
//                                     then waits as one stuck half way would
#include <windows.h>

#include <cwchar>

#include "tests/support/child_process.h"

int wmain(int argc, wchar_t** argv) {
    if (argc == 3 && std::wcscmp(argv[1], L"--stuck-ending") == 0)
        vt4::test::NoteEnding(static_cast<int>(std::wcstol(argv[2], nullptr, 10)));
    Sleep(60 * 1000);
    return 0;
}
