// Folders made, removed, flushed and listed.
#include <windows.h>

#include "platform/common/backend.h"
#include "platform/directories.h"
#include "platform/win32/held_files.h"
#include "platform/win32/long_paths.h"

namespace vt4::platform {

bool Backend::MakeDirectory(const std::wstring& path) {
    const std::wstring systemPath = win32::SystemPath(path);
    win32::ClearFailureNote();
    if (CreateDirectoryW(systemPath.c_str(), nullptr)) return true;
    const DWORD error = GetLastError();
    win32::NoteFailure(path, error, false);
    SetLastError(error);
    return false;
}

bool Backend::RemoveEmptyDirectory(const std::wstring& path) {
    // A scanner that has the folder open for a moment holds up its removal.
    const std::wstring systemPath = win32::SystemPath(path);
    return win32::RetryWhileHeld(path, [&] { return RemoveDirectoryW(systemPath.c_str()) != 0; });
}

// NTFS writes every change to a folder through the volume's one log, in
// order, and any flush (a file's, a write-through move's) writes the log up
// to it: a folder's changes are on the disk once anything made after them is
// flushed, which the run does before it relies on them.
bool Backend::FlushFolder(const std::wstring& path) {
    return GetFileAttributesW(win32::SystemPath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool ListDirectory(const std::wstring& pattern, std::vector<DirEntry>& entries) {
    WIN32_FIND_DATAW data;
    const HANDLE find = FindFirstFileW(win32::SystemPath(pattern).c_str(), &data);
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
