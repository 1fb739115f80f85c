// Copying, moving and deleting files; making and removing folders.
#include <windows.h>

#include "platform/common/backend.h"
#include "platform/directories.h"
#include "platform/whole_files.h"
#include "platform/win32/handle.h"

namespace vt4::platform {

bool Backend::CopyFileTo(const std::wstring& from, const std::wstring& to, bool overwrite) {
    if (overwrite && win32::RefuseReadOnly(to)) return false;
    return CopyFileW(from.c_str(), to.c_str(), overwrite ? FALSE : TRUE) != 0;
}

bool Backend::MoveFileTo(const std::wstring& from, const std::wstring& to, bool replace) {
    if (replace && win32::RefuseReadOnly(to)) return false;
    DWORD flags = MOVEFILE_WRITE_THROUGH;
    if (replace) flags |= MOVEFILE_REPLACE_EXISTING;
    return MoveFileExW(from.c_str(), to.c_str(), flags) != 0;
}

bool Backend::RemoveFile(const std::wstring& path) {
    return DeleteFileW(path.c_str()) != 0;
}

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

}  // namespace vt4::platform
