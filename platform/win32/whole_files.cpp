// What a path names, whole-file reads and writes, and copies, moves and
// removals.
#include <windows.h>

#include <new>

#include "platform/common/backend.h"
#include "platform/whole_files.h"
#include "platform/win32/handle.h"

namespace vt4::platform {
namespace {

// Creates or truncates `path` and writes `size` bytes of `data` to it, flushed.
bool CreateAndWrite(const std::wstring& path, const void* data, std::size_t size) {
    if (win32::RefuseReadOnly(path)) return false;
    const bool large = size >= win32::kWriteThroughPiece;
    const DWORD flags = FILE_ATTRIBUTE_NORMAL | (large ? FILE_FLAG_WRITE_THROUGH : 0);
    win32::FileHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, flags, nullptr));
    if (!file.valid()) return false;
    const DWORD piece = large ? win32::kWriteThroughPiece : win32::kWholeFileChunk;
    if (!win32::WriteAll(file.get(), data, size, piece)) return false;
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

bool Backend::WriteWholeFile(const std::wstring& path, const void* data, std::size_t size) {
    return CreateAndWrite(path, data, size);
}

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

}  // namespace vt4::platform
