// The reads and writes the Windows backend's files share.
#include "platform/win32/handle.h"

#include <algorithm>

namespace vt4::platform::win32 {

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

}  // namespace vt4::platform::win32
