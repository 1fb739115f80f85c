// What a path names, whole-file reads and writes, and copies, moves and
// removals.
#include <windows.h>

#include <new>
#include <optional>

#include "platform/common/backend.h"
#include "platform/whole_files.h"
#include "platform/win32/handle.h"
#include "platform/win32/held_files.h"
#include "platform/win32/long_paths.h"

namespace vt4::platform {
namespace {

// The attributes CreateFileW must be given to truncate an existing file: a
// hidden or system file refuses to be truncated as a normal one.
DWORD KeptAttributes(const win32::ReadOnlyLift& lift) {
    const DWORD kept = lift.attributes() & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE);
    return kept ? kept : FILE_ATTRIBUTE_NORMAL;
}

// Creates or truncates `path` and writes `size` bytes of `data` to it, flushed.
bool CreateAndWrite(const std::wstring& given, const void* data, std::size_t size) {
    const std::wstring path = win32::SystemPath(given);
    win32::ReadOnlyLift lift(path);
    const bool large = size >= win32::kWriteThroughPiece;
    const DWORD flags = KeptAttributes(lift) | (large ? FILE_FLAG_WRITE_THROUGH : 0);
    HANDLE opened = INVALID_HANDLE_VALUE;
    win32::RetryWhileHeld(given, [&] {
        opened = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, flags, nullptr);
        return opened != INVALID_HANDLE_VALUE;
    });
    win32::FileHandle file(opened);
    if (!file.valid()) return false;
    // Truncated, the file is the new one: it keeps its read-only mark even
    // when a write below fails.
    lift.GiveBack();
    const DWORD piece = large ? win32::kWriteThroughPiece : win32::kWholeFileChunk;
    if (!win32::WriteAll(file.get(), data, size, piece)) return false;
    return FlushFileBuffers(file.get()) != 0;
}

}  // namespace

bool IsLink(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(win32::SystemPath(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

PathKind GetPathKind(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(win32::SystemPath(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return PathKind::Missing;
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? PathKind::Directory : PathKind::File;
}

bool ReadWholeFile(const std::wstring& path, Bytes& out, std::uint64_t maxBytes) {
    const std::wstring systemPath = win32::SystemPath(path);
    HANDLE opened = INVALID_HANDLE_VALUE;
    win32::RetryWhileHeld(path, [&] {
        opened = CreateFileW(systemPath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        return opened != INVALID_HANDLE_VALUE;
    });
    win32::FileHandle file(opened);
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
    if (!GetFileAttributesExW(win32::SystemPath(path).c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    return true;
}

bool Backend::WriteWholeFile(const std::wstring& path, const void* data, std::size_t size) {
    return CreateAndWrite(path, data, size);
}

// The copy takes its source's attributes (a backup keeps the read-only mark
// of the file it was made from, and a restored file gets it back from its
// backup); a read-only target is only lifted for the copy.
bool Backend::CopyFileTo(const std::wstring& from, const std::wstring& to, bool overwrite) {
    const std::wstring source = win32::SystemPath(from);
    const std::wstring target = win32::SystemPath(to);
    std::optional<win32::ReadOnlyLift> lift;
    if (overwrite) lift.emplace(target);
    const DWORD sourceAttributes = GetFileAttributesW(source.c_str());
    const bool copied = win32::RetryEitherWhileHeld(
        from, to, [&] { return CopyFileW(source.c_str(), target.c_str(), overwrite ? FALSE : TRUE) != 0; });
    if (!copied) return false;
    if (lift) lift->Keep();
    // Wine gives the source's attributes only to a target it creates, not to
    // one it overwrites.
    const DWORD now = GetFileAttributesW(target.c_str());
    if (sourceAttributes != INVALID_FILE_ATTRIBUTES && (sourceAttributes & FILE_ATTRIBUTE_READONLY) &&
        now != INVALID_FILE_ATTRIBUTES && !(now & FILE_ATTRIBUTE_READONLY))
        SetFileAttributesW(target.c_str(), now | FILE_ATTRIBUTE_READONLY);
    return true;
}

// A file replaced by a move gives its read-only mark to the file that takes
// its name; a file moved keeps its own.
bool Backend::MoveFileTo(const std::wstring& from, const std::wstring& to, bool replace) {
    const std::wstring source = win32::SystemPath(from);
    const std::wstring target = win32::SystemPath(to);
    std::optional<win32::ReadOnlyLift> lift;
    if (replace) lift.emplace(target);
    DWORD flags = MOVEFILE_WRITE_THROUGH;
    if (replace) flags |= MOVEFILE_REPLACE_EXISTING;
    const bool moved =
        win32::RetryEitherWhileHeld(from, to, [&] { return MoveFileExW(source.c_str(), target.c_str(), flags) != 0; });
    if (moved && lift) lift->GiveBack();
    return moved;
}

bool Backend::RemoveFile(const std::wstring& path) {
    const std::wstring systemPath = win32::SystemPath(path);
    win32::ReadOnlyLift lift(systemPath);
    const bool removed = win32::RetryWhileHeld(path, [&] { return DeleteFileW(systemPath.c_str()) != 0; });
    if (removed) lift.GiveBack();
    return removed;
}

}  // namespace vt4::platform
