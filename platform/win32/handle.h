// Small helpers the Windows backend's files share.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>

namespace vt4::platform::win32 {

// Largest piece handed to one ReadFile or WriteFile by the whole-file reader and
// writer and by the file digest.
inline constexpr DWORD kWholeFileChunk = 1024 * 1024;
// Largest piece of one read or write of the sequential files.
inline constexpr DWORD kSequentialChunk = 16 * 1024 * 1024;

// Owns a file handle and closes it when it goes.
class FileHandle {
public:
    explicit FileHandle(HANDLE handle) : handle_(handle) {}
    ~FileHandle() {
        if (valid()) CloseHandle(handle_);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    bool valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
    HANDLE get() const { return handle_; }

private:
    HANDLE handle_;
};

// True for an existing file with the read-only attribute. Windows refuses to
// write, replace or overwrite such a file; Wine leaves that to the Unix
// permissions, which do not hold for root, so the writers ask first.
inline bool IsReadOnlyFile(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) &&
           !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Fails like Windows when `path` is a read-only file.
inline bool RefuseReadOnly(const std::wstring& path) {
    if (!IsReadOnlyFile(path)) return false;
    SetLastError(ERROR_ACCESS_DENIED);
    return true;
}

// Reads exactly `size` bytes in pieces of at most `chunk`; false on a failed
// read or on a read of 0 bytes before the end.
bool ReadAll(HANDLE file, void* data, std::size_t size, DWORD chunk);
// Writes all `size` bytes in pieces of at most `chunk`; false on a failed write
// or on a write of 0 bytes.
bool WriteAll(HANDLE file, const void* data, std::size_t size, DWORD chunk);

}  // namespace vt4::platform::win32
