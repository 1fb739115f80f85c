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

// Files of at least this size (the movies) are written through to the disk in
// pieces of this size, so that the disk writes each piece while the program
// goes on, instead of taking the whole file at the final flush. Measured under
// Wine, 21 files of 266 MB together, medians of 12 rounds: 1 MiB buffered
// writes 1.24 s; 8 MiB pieces buffered 0.79 s, written through 0.81 s;
// unbuffered 1.08 s; the flush and move of each file in a second thread while
// the next is written 1.41 s. Measured again with the movies' temporary files
// (NewFile), 21 files of 279 MB, two runs of 5 and 7 rounds, medians, on a
// busy machine (load 4): 1 MiB buffered 0.74 s and 0.83 s; 8 MiB buffered
// 1.03 s and 0.86 s, written through 0.99 s and 0.82 s; only the flush in a
// second thread, the move in the first, 0.93 s and 0.97 s; flush and move in
// a second thread 0.90 s and 0.96 s. A second thread gains nothing under
// Wine, so this backend flushes inline (see FlushQueue).
inline constexpr DWORD kWriteThroughPiece = 8 * 1024 * 1024;

// The path of the open file or folder as the file system spells it, with its
// drive (GetFinalPathNameByHandle); false when it cannot be had. Under Wine a
// folder opened through a link of the host is its target's path.
bool FinalPath(HANDLE handle, std::wstring& path);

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
