// Folders made, removed, flushed and listed.
#include <windows.h>

#include "platform/common/backend.h"
#include "platform/directories.h"

namespace vt4::platform {

bool Backend::MakeDirectory(const std::wstring& path) {
    return CreateDirectoryW(path.c_str(), nullptr) != 0;
}

bool Backend::RemoveEmptyDirectory(const std::wstring& path) {
    return RemoveDirectoryW(path.c_str()) != 0;
}

// NTFS writes every change to a folder through the volume's one log, in
// order, and any flush (a file's, a write-through move's) writes the log up
// to it: a folder's changes are on the disk once anything made after them is
// flushed, which the run does before it relies on them.
bool Backend::FlushFolder(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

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
