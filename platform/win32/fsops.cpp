// Copying, moving and deleting files; making and removing folders. Each is a
// mutating operation that the fault switch can make fail before it starts.
#include <windows.h>

#include "platform/fault_hook.h"
#include "platform/directories.h"
#include "platform/files.h"
#include "platform/win32/handle.h"

namespace vt4::platform {

bool CopyFileTo(const std::wstring& from, const std::wstring& to, bool overwrite) {
    if (fault::ShouldFail(from, to)) return false;
    if (overwrite && win32::RefuseReadOnly(to)) return false;
    return CopyFileW(from.c_str(), to.c_str(), overwrite ? FALSE : TRUE) != 0;
}

bool MoveFileTo(const std::wstring& from, const std::wstring& to, bool replace) {
    if (fault::ShouldFail(from, to)) return false;
    if (replace && win32::RefuseReadOnly(to)) return false;
    DWORD flags = MOVEFILE_WRITE_THROUGH;
    if (replace) flags |= MOVEFILE_REPLACE_EXISTING;
    if (!MoveFileExW(from.c_str(), to.c_str(), flags)) return false;
    return !fault::ShouldFailAfterMove(from, to);
}

bool RemoveFile(const std::wstring& path) {
    if (fault::ShouldFail(path)) return false;
    return DeleteFileW(path.c_str()) != 0;
}

bool MakeDirectory(const std::wstring& path) {
    if (fault::ShouldFail(path)) return false;
    return CreateDirectoryW(path.c_str(), nullptr) != 0;
}

bool RemoveEmptyDirectory(const std::wstring& path) {
    if (fault::ShouldFail(path)) return false;
    return RemoveDirectoryW(path.c_str()) != 0;
}

}  // namespace vt4::platform
