// Attributes and whole-file reading and writing.
#include <algorithm>
#include <new>

#include "platform/common/backend.h"
#include "platform/append_only_file.h"
#include "platform/new_files.h"
#include "platform/whole_files.h"
#include "platform/win32/handle.h"

namespace vt4::platform {

namespace win32 {

bool ReadAll(HANDLE file, void* data, std::size_t size, DWORD chunk) {
    auto* at = static_cast<unsigned char*>(data);
    while (size > 0) {
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(size, chunk));
        DWORD got = 0;
        if (!ReadFile(file, at, want, &got, nullptr) || got == 0) return false;
        at += got;
        size -= got;
    }
    return true;
}

bool WriteAll(HANDLE file, const void* data, std::size_t size, DWORD chunk) {
    const auto* at = static_cast<const unsigned char*>(data);
    while (size > 0) {
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(size, chunk));
        DWORD written = 0;
        if (!WriteFile(file, at, want, &written, nullptr) || written == 0) return false;
        at += written;
        size -= written;
    }
    return true;
}

}  // namespace win32

namespace {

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
constexpr DWORD kWriteThroughPiece = 8 * 1024 * 1024;

// Creates or truncates `path` and writes `size` bytes of `data` to it, flushed.
bool CreateAndWrite(const std::wstring& path, const void* data, std::size_t size) {
    if (win32::RefuseReadOnly(path)) return false;
    const bool large = size >= kWriteThroughPiece;
    const DWORD flags = FILE_ATTRIBUTE_NORMAL | (large ? FILE_FLAG_WRITE_THROUGH : 0);
    win32::FileHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, flags, nullptr));
    if (!file.valid()) return false;
    if (!win32::WriteAll(file.get(), data, size, large ? kWriteThroughPiece : win32::kWholeFileChunk)) return false;
    return FlushFileBuffers(file.get()) != 0;
}

}  // namespace

bool IsLink(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

PathKind GetPathKind(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return PathKind::Missing;
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? PathKind::Directory : PathKind::File;
}

bool ReadWholeFile(const std::wstring& path, Bytes& out, std::uint64_t maxBytes) {
    win32::FileHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    // A device (a serial port under a device name) is no file: a read of it may never end.
    if (!file.valid() || GetFileType(file.get()) != FILE_TYPE_DISK) return false;
    if (maxBytes > kMaxWholeFileBytes) maxBytes = kMaxWholeFileBytes;
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file.get(), &size) || size.QuadPart < 0 || static_cast<std::uint64_t>(size.QuadPart) > maxBytes)
        return false;
    Bytes data;
    try {
        data.resize(static_cast<std::size_t>(size.QuadPart));
    } catch (const std::bad_alloc&) {
        return false;  // a 32-bit process may not find that much room
    }
    if (!win32::ReadAll(file.get(), data.data(), data.size(), win32::kWholeFileChunk)) return false;
    out.swap(data);
    return true;
}

bool FileSizeOf(const std::wstring& path, std::uint64_t& size) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    return true;
}

// ---- NewFile ---------------------------------------------------------------------

bool Backend::CreateNewFile(NewFile& file, const std::wstring& path) {
    // DeleteFileW removes a link itself, never what it leads to.
    if (!DeleteFileW(path.c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND) return false;
    HANDLE handle = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    file.handle_ = reinterpret_cast<std::intptr_t>(handle);
    return true;
}

bool Backend::WriteNewFile(NewFile& file, const void* data, std::size_t size) {
    if (!file.IsOpen()) return false;
    // Large files (the movies) go in the pieces measured fastest above.
    const DWORD piece = size >= kWriteThroughPiece ? kWriteThroughPiece : win32::kWholeFileChunk;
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

bool Backend::WriteWholeFile(const std::wstring& path, const void* data, std::size_t size) {
    return CreateAndWrite(path, data, size);
}

// ---- AppendOnlyFile --------------------------------------------------------------

bool Backend::CreateAppendOnlyFile(AppendOnlyFile& file, const std::wstring& path) {
    // Written through: each append is on the disk when WriteFile returns.
    HANDLE handle = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    if (!FlushFileBuffers(handle)) {
        CloseHandle(handle);
        return false;
    }
    file.handle_ = reinterpret_cast<std::intptr_t>(handle);
    file.path_ = path;
    return true;
}

bool Backend::ReopenAppendOnlyFile(AppendOnlyFile& file, const std::wstring& path, std::uint64_t keepBytes) {
    HANDLE handle = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(keepBytes);
    if (!SetFilePointerEx(handle, at, nullptr, FILE_BEGIN) || !SetEndOfFile(handle) || !FlushFileBuffers(handle)) {
        CloseHandle(handle);
        return false;
    }
    file.handle_ = reinterpret_cast<std::intptr_t>(handle);
    file.path_ = path;
    return true;
}

bool Backend::AppendToFile(AppendOnlyFile& file, const void* data, std::size_t size) {
    if (!file.IsOpen()) return false;
    HANDLE handle = reinterpret_cast<HANDLE>(file.handle_);
    return win32::WriteAll(handle, data, size, win32::kWholeFileChunk) && FlushFileBuffers(handle) != 0;
}

void Backend::CloseAppendOnlyFile(AppendOnlyFile& file) {
    if (!file.IsOpen()) return;
    CloseHandle(reinterpret_cast<HANDLE>(file.handle_));
    file.handle_ = AppendOnlyFile::kInvalid;
}

}  // namespace vt4::platform
