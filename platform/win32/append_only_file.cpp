// Append-only files: written through, so each append is on the disk when it
// returns.
#include <windows.h>

#include "platform/append_only_file.h"
#include "platform/common/backend.h"
#include "platform/win32/handle.h"
#include "platform/win32/long_paths.h"

namespace vt4::platform {

// Creates, reopens, appends to and closes a file whose Win32 handle stays in the AppendOnlyFile,
// as an integer, between calls. Creating fails if the name exists; reopening needs an existing
// file and first cuts it to a given length. Both store handle and path only after a successful
// flush, so a failure leaves the object as it was. Appends then continue from the handle's own
// file position.
bool Backend::CreateAppendOnlyFile(AppendOnlyFile& file, const std::wstring& path) {
    // Written through: each append is on the disk when WriteFile returns.
    HANDLE handle =
        CreateFileW(win32::SystemPath(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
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
    HANDLE handle =
        CreateFileW(win32::SystemPath(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(keepBytes);
    // SetEndOfFile cuts at the current position, so the seek comes first; the next append lands
    // there too. With keepBytes 100, a 130-byte file loses its last 30 bytes.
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
    // On false, part of the data may already be in the file.
    return win32::WriteAll(handle, data, size, win32::kWholeFileChunk) && FlushFileBuffers(handle) != 0;
}

void Backend::CloseAppendOnlyFile(AppendOnlyFile& file) {
    if (!file.IsOpen()) return;
    CloseHandle(reinterpret_cast<HANDLE>(file.handle_));
    file.handle_ = AppendOnlyFile::kInvalid;
}

}  // namespace vt4::platform
