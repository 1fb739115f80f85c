// The folder lock: the lock file opened without sharing, so a second open
// fails until the holder closes it; it is deleted when the handle closes,
// also when the process ends.
#include <windows.h>

#include "platform/locks.h"
#include "platform/win32/long_paths.h"

namespace vt4::platform {

FolderLock::~FolderLock() { Release(); }

LockResult FolderLock::Acquire(const std::wstring& path) {
    Release();
    const HANDLE file = CreateFileW(win32::SystemPath(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return GetLastError() == ERROR_SHARING_VIOLATION ? LockResult::Busy : LockResult::Failed;
    }
    handle_ = reinterpret_cast<std::intptr_t>(file);
    path_ = path;
    return LockResult::Locked;
}

void FolderLock::Release() {
    if (handle_ == kInvalid) return;
    CloseHandle(reinterpret_cast<HANDLE>(handle_));
    handle_ = kInvalid;
    path_.clear();
}

}  // namespace vt4::platform
