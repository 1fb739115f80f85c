// Large files read and written in sequence (texture bundles and texture files).
#include "platform/common/backend.h"
#include "platform/streams.h"
#include "platform/win32/handle.h"
#include "platform/win32/held_files.h"
#include "platform/win32/long_paths.h"

namespace vt4::platform {
namespace {

HANDLE AsHandle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }
std::intptr_t FromHandle(HANDLE handle) { return reinterpret_cast<std::intptr_t>(handle); }

}  // namespace

InputFile::~InputFile() { Close(); }

bool Backend::OpenInputFile(InputFile& input, const std::wstring& path, bool othersWrite) {
    // A writer that has the file open already must be let in to open it at all.
    const DWORD share = othersWrite ? FILE_SHARE_READ | FILE_SHARE_WRITE : FILE_SHARE_READ;
    const std::wstring systemPath = win32::SystemPath(path);
    HANDLE file = INVALID_HANDLE_VALUE;
    win32::RetryWhileHeld(path, [&] {
        file = CreateFileW(systemPath.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
        return file != INVALID_HANDLE_VALUE;
    });
    if (file == INVALID_HANDLE_VALUE) return false;
    // A device (a serial port under a device name) is no file: a read of it may never end.
    if (GetFileType(file) != FILE_TYPE_DISK) {
        CloseHandle(file);
        return false;
    }
    input.handle_ = FromHandle(file);
    return true;
}

bool InputFile::ReadExact(void* data, std::size_t size) {
    if (!IsOpen()) return false;
    return win32::ReadAll(AsHandle(handle_), data, size, win32::kSequentialChunk);
}

bool InputFile::Seek(std::uint64_t offset) {
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(offset);
    return IsOpen() && at.QuadPart >= 0 && SetFilePointerEx(AsHandle(handle_), at, nullptr, FILE_BEGIN);
}

bool InputFile::Size(std::uint64_t& size) {
    LARGE_INTEGER value;
    if (!IsOpen() || !GetFileSizeEx(AsHandle(handle_), &value) || value.QuadPart < 0) return false;
    size = static_cast<std::uint64_t>(value.QuadPart);
    return true;
}

void InputFile::Close() {
    if (!IsOpen()) return;
    CloseHandle(AsHandle(handle_));
    handle_ = kInvalid;
}

bool Backend::CreateOutputFile(OutputFile& file, const std::wstring& path) {
    // A read-only file is lifted for the truncation and, truncated, is the new
    // file: it keeps the mark.
    const std::wstring systemPath = win32::SystemPath(path);
    win32::ReadOnlyLift lift(systemPath);
    HANDLE handle = INVALID_HANDLE_VALUE;
    win32::RetryWhileHeld(path, [&] {
        handle = CreateFileW(systemPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
        return handle != INVALID_HANDLE_VALUE;
    });
    if (handle == INVALID_HANDLE_VALUE) return false;
    lift.GiveBack();
    file.handle_ = FromHandle(handle);
    return true;
}

bool Backend::WriteOutputFile(OutputFile& file, const void* data, std::size_t size) {
    if (file.handle_ == OutputFile::kInvalid) return false;
    return win32::WriteAll(AsHandle(file.handle_), data, size, win32::kSequentialChunk);
}

bool Backend::FlushOutputFile(OutputFile& file) {
    if (file.handle_ == OutputFile::kInvalid) return false;
    return FlushFileBuffers(AsHandle(file.handle_)) != 0;
}

void Backend::CloseOutputFile(OutputFile& file) {
    if (file.handle_ == OutputFile::kInvalid) return;
    CloseHandle(AsHandle(file.handle_));
    file.handle_ = OutputFile::kInvalid;
}

}  // namespace vt4::platform
