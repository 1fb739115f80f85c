// The backend of new files: created exclusively, never through a link.
#include <windows.h>

#include "platform/common/backend.h"
#include "platform/new_files.h"
#include "platform/win32/handle.h"
#include "platform/win32/held_files.h"
#include "platform/win32/long_paths.h"

namespace vt4::platform {

bool Backend::CreateNewFile(NewFile& file, const std::wstring& path) {
    // DeleteFileW removes a link itself, never what it leads to. A leftover
    // that is read-only stays: it is no file of the program's.
    const std::wstring systemPath = win32::SystemPath(path);
    const bool cleared = win32::RetryWhileHeld(
        path, [&] { return DeleteFileW(systemPath.c_str()) != 0 || GetLastError() == ERROR_FILE_NOT_FOUND; });
    if (!cleared) return false;
    HANDLE handle = INVALID_HANDLE_VALUE;
    win32::RetryWhileHeld(path, [&] {
        handle = CreateFileW(systemPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        return handle != INVALID_HANDLE_VALUE;
    });
    if (handle == INVALID_HANDLE_VALUE) return false;
    file.handle_ = reinterpret_cast<std::intptr_t>(handle);
    return true;
}

bool Backend::WriteNewFile(NewFile& file, const void* data, std::size_t size) {
    if (!file.IsOpen()) return false;
    // Large files (the movies) go in the pieces measured fastest (see kWriteThroughPiece in handle.h).
    const DWORD piece = size >= win32::kWriteThroughPiece ? win32::kWriteThroughPiece : win32::kWholeFileChunk;
    return win32::WriteAll(reinterpret_cast<HANDLE>(file.handle_), data, size, piece);
}

bool Backend::FlushNewFile(NewFile& file) {
    if (!file.IsOpen()) return false;
    return FlushFileBuffers(reinterpret_cast<HANDLE>(file.handle_)) != 0;
}

bool Backend::CloseNewFile(NewFile& file) {
    if (!file.IsOpen()) return true;
    const bool closed = CloseHandle(reinterpret_cast<HANDLE>(file.handle_)) != 0;
    file.handle_ = NewFile::kInvalid;
    return closed;
}

}  // namespace vt4::platform
