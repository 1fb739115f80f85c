// Wildcard listing of a folder.
#include <windows.h>

#include "platform/directories.h"

namespace vt4::platform {

bool ListDirectory(const std::wstring& pattern, std::vector<DirEntry>& entries) {
    WIN32_FIND_DATAW data;
    const HANDLE find = FindFirstFileW(pattern.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return false;
    std::vector<DirEntry> found;
    bool complete = true;
    do {
        const std::wstring name = data.cFileName;
        if (name == L"." || name == L"..") continue;
        found.push_back(DirEntry{name, (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
    } while (FindNextFileW(find, &data));
    // Anything but the end of the listing means entries may be missing.
    if (GetLastError() != ERROR_NO_MORE_FILES) complete = false;
    FindClose(find);
    if (!complete || found.empty()) return false;
    entries = std::move(found);
    return true;
}

}  // namespace vt4::platform
