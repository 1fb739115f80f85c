// Full paths, the program's and the current folder, environment variables and
// free space.
#include <windows.h>

#include "platform/common/backend.h"
#include "platform/locations.h"

namespace vt4::platform {

bool Backend::FreeBytesForUser(const std::wstring& path, std::uint64_t& bytes) {
    ULARGE_INTEGER available;
    if (!GetDiskFreeSpaceExW(path.c_str(), &available, nullptr, nullptr)) return false;
    bytes = available.QuadPart;
    return true;
}

bool FullPath(const std::wstring& path, std::wstring& full) {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetFullPathNameW(path.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
        if (length == 0) return false;
        if (length < buffer.size()) {  // fitted: the length leaves out the NUL
            buffer.resize(length);
            full = std::move(buffer);
            return true;
        }
        buffer.assign(length, L'\0');  // the size asked for, NUL included
    }
}

std::wstring ModulePath() {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) return std::wstring();
        if (length < buffer.size()) {
            buffer.resize(length);
            return buffer;
        }
        buffer.assign(buffer.size() * 2, L'\0');  // cut off: try a larger buffer
    }
}

std::wstring ModuleDirectory() {
    const std::wstring path = ModulePath();
    const std::size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

std::wstring CurrentDirectory() {
    std::wstring buffer;
    DWORD needed = GetCurrentDirectoryW(0, nullptr);
    while (needed != 0) {
        buffer.assign(needed, L'\0');
        const DWORD length = GetCurrentDirectoryW(needed, buffer.data());
        if (length == 0) break;
        if (length < needed) {
            buffer.resize(length);
            return buffer;
        }
        needed = length;  // changed in between: the new size, NUL included
    }
    return std::wstring();
}

bool GetEnvVar(const std::wstring& name, std::wstring& value) {
    std::wstring buffer(256, L'\0');
    for (;;) {
        SetLastError(ERROR_SUCCESS);
        const DWORD length = GetEnvironmentVariableW(name.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) {
            // 0 is both "not set" (or another failure) and an empty value.
            if (GetLastError() != ERROR_SUCCESS) return false;
            value.clear();
            return true;
        }
        if (length < buffer.size()) {
            buffer.resize(length);
            value = std::move(buffer);
            return true;
        }
        buffer.assign(length, L'\0');  // the size asked for, NUL included
    }
}

}  // namespace vt4::platform
