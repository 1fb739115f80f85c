// Long paths handed to the system in the "\\?\" form.
#include "platform/win32/long_paths.h"

#include <windows.h>

namespace vt4::platform::win32 {
namespace {

// CreateDirectoryW refuses a path that leaves no room for an 8.3 file name
// below it (248 characters), the other calls one of MAX_PATH.
constexpr std::size_t kClassicLimit = MAX_PATH - 12;

}  // namespace

std::wstring SystemPath(const std::wstring& path) {
    if (path.size() < kClassicLimit || path.starts_with(L"\\\\?\\") || path.starts_with(L"\\\\.\\")) return path;
    std::wstring full(path.size() + 16, L'\0');
    for (int tries = 0; tries < 3; ++tries) {
        const DWORD n = GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (n == 0) return path;
        if (n < full.size()) {
            full.resize(n);
            break;
        }
        full.assign(n + 1, L'\0');
    }
    if (full.empty() || full.back() == L'\0') return path;
    if (full.starts_with(L"\\\\?\\")) return full;
    if (full.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

bool IsPathTooLong(const std::wstring& path, unsigned long error) {
    return path.size() >= kClassicLimit && error == ERROR_FILENAME_EXCED_RANGE;
}

}  // namespace vt4::platform::win32
