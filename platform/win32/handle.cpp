// The reads and writes the Windows backend's files share.
#include "platform/win32/handle.h"

#include <algorithm>

namespace vt4::platform::win32 {

// Lifts a file's read-only attribute around a change, moves whole buffers through a handle in
// bounded pieces, and loads system libraries by full path. A ReadOnlyLift saves the attributes
// when built, and its destructor writes them back unless GiveBack or Keep ran first, so a
// successful change must call one of them.
ReadOnlyLift::ReadOnlyLift(const std::wstring& path) : path_(path) {
    const DWORD attributes = GetFileAttributesW(path_.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return;
    attributes_ = attributes;
    if (!(attributes & FILE_ATTRIBUTE_READONLY)) return;
    const DWORD cleared = attributes & ~DWORD{FILE_ATTRIBUTE_READONLY};
    // A file with only the read-only bit would leave 0, so FILE_ATTRIBUTE_NORMAL stands for no
    // attributes: 0x01 becomes 0x80, while 0x21 becomes 0x20.
    lifted_ = SetFileAttributesW(path_.c_str(), cleared ? cleared : FILE_ATTRIBUTE_NORMAL) != 0;
}

ReadOnlyLift::~ReadOnlyLift() {
    if (!lifted_ || done_) return;
    // The change did not happen: the file is as it was, read-only again. The
    // caller's failure stays the last error.
    const DWORD error = GetLastError();
    SetFileAttributesW(path_.c_str(), attributes_);
    SetLastError(error);
}

void ReadOnlyLift::GiveBack() {
    done_ = true;
    if (!lifted_) return;
    const DWORD now = GetFileAttributesW(path_.c_str());
    if (now == INVALID_FILE_ATTRIBUTES || (now & FILE_ATTRIBUTE_DIRECTORY)) return;
    // Adds the bit to the current attributes, not the saved ones, since another file may hold the
    // name now.
    SetFileAttributesW(path_.c_str(), now | FILE_ATTRIBUTE_READONLY);
}

bool ReadAll(HANDLE file, void* data, std::size_t size, DWORD chunk) {
    auto* at = static_cast<unsigned char*>(data);
    while (size > 0) {
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(size, chunk));
        DWORD got = 0;
        // At the end of the file ReadFile succeeds with 0 bytes; without that test the loop would
        // never finish.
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

HMODULE LoadSystemLibrary(const wchar_t* name) {
    wchar_t system[MAX_PATH];
    const UINT length = GetSystemDirectoryW(system, MAX_PATH);
    // When the buffer is too small the call returns the size it needs, not a length written.
    if (length == 0 || length >= MAX_PATH) return nullptr;
    std::wstring path(system, length);
    if (path.back() != L'\\') path += L'\\';
    path += name;
    return LoadLibraryW(path.c_str());
}

}  // namespace vt4::platform::win32
