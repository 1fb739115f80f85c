// Attributes and whole-file reading and writing.
#include <algorithm>
#include <new>

#include "platform/fault_hook.h"
#include "platform/files.h"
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

NewFile::~NewFile() { Close(); }

bool NewFile::Create(const std::wstring& path) {
    Close();
    path_ = path;
    injected_ = fault::ShouldFail(path);
    // DeleteFileW removes a link itself, never what it leads to.
    if (!DeleteFileW(path.c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND) return false;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    handle_ = reinterpret_cast<std::intptr_t>(file);
    return true;
}

bool NewFile::Write(const void* data, std::size_t size) {
    if (handle_ == kInvalid) return false;
    // Large files (the movies) go in the pieces measured fastest above.
    const DWORD piece = size >= kWriteThroughPiece ? kWriteThroughPiece : win32::kWholeFileChunk;
    const std::size_t wanted = injected_ ? size / 2 : size;
    return win32::WriteAll(reinterpret_cast<HANDLE>(handle_), data, wanted, piece) && !injected_;
}

bool NewFile::Flush() {
    if (handle_ == kInvalid || fault::ShouldFailFlush(path_)) return false;
    return FlushFileBuffers(reinterpret_cast<HANDLE>(handle_)) != 0;
}

bool NewFile::Close() {
    if (handle_ == kInvalid) return true;
    const bool closed = CloseHandle(reinterpret_cast<HANDLE>(handle_)) != 0;
    handle_ = kInvalid;
    return closed;
}

bool WriteWholeFile(const std::wstring& path, const void* data, std::size_t size) {
    if (fault::ShouldFail(path)) {
        // An injected failure behaves like a write that broke off half way.
        CreateAndWrite(path, data, size / 2);
        return false;
    }
    return CreateAndWrite(path, data, size);
}

// ---- AppendOnlyFile --------------------------------------------------------------

AppendOnlyFile::~AppendOnlyFile() { Close(); }

bool AppendOnlyFile::Create(const std::wstring& path) {
    Close();
    if (fault::ShouldFail(path)) return false;
    // Written through: each append is on the disk when WriteFile returns.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    if (!FlushFileBuffers(file)) {
        CloseHandle(file);
        return false;
    }
    handle_ = reinterpret_cast<std::intptr_t>(file);
    path_ = path;
    return true;
}

bool AppendOnlyFile::Reopen(const std::wstring& path, std::uint64_t keepBytes) {
    Close();
    if (fault::ShouldFail(path)) return false;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(keepBytes);
    if (!SetFilePointerEx(file, at, nullptr, FILE_BEGIN) || !SetEndOfFile(file) || !FlushFileBuffers(file)) {
        CloseHandle(file);
        return false;
    }
    handle_ = reinterpret_cast<std::intptr_t>(file);
    path_ = path;
    return true;
}

bool AppendOnlyFile::Append(const void* data, std::size_t size) {
    if (handle_ == kInvalid || fault::ShouldFail(path_)) return false;
    HANDLE file = reinterpret_cast<HANDLE>(handle_);
    return win32::WriteAll(file, data, size, win32::kWholeFileChunk) && FlushFileBuffers(file) != 0;
}

void AppendOnlyFile::Close() {
    if (handle_ == kInvalid) return;
    CloseHandle(reinterpret_cast<HANDLE>(handle_));
    handle_ = kInvalid;
}

}  // namespace vt4::platform
