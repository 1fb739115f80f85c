// The library search of the process, restricted before anything is loaded.
#include "platform/dll_search.h"

#include <windows.h>

namespace vt4::platform {

DllSearch RestrictDllSearch() {
    // SetDefaultDllDirectories came with Windows 8 and with an update of
    // Windows 7 (KB2533623); a program that imported it would not start
    // where it is missing, so it is looked up.
    using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
    const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    const FARPROC found = kernel ? GetProcAddress(kernel, "SetDefaultDllDirectories") : nullptr;
    if (found) {
        const auto setDefault = reinterpret_cast<SetDefaultDllDirectoriesFn>(reinterpret_cast<void*>(found));
        if (setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32)) return DllSearch::SystemFolderOnly;
    }
    // Without it, the most an old Windows allows is to take the current folder
    // out of the search: an empty string there removes it. The program's own
    // folder is still searched first, so there a library planted beside the
    // program is still loaded; nothing more can be done from inside it.
    if (SetDllDirectoryW(L"")) return DllSearch::WithoutCurrentFolder;
    return DllSearch::Unchanged;
}

}  // namespace vt4::platform
