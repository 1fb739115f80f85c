// Private-profile reads through the system's own functions.
#include <windows.h>

#include <algorithm>
#include <vector>

#include "platform/profile.h"

namespace vt4::platform {

int ReadProfileInt(const std::wstring& section, const std::wstring& key, int defaultValue, const std::wstring& path) {
    return static_cast<int>(GetPrivateProfileIntW(section.c_str(), key.c_str(), defaultValue, path.c_str()));
}

std::wstring ReadProfileString(const std::wstring& section, const std::wstring& key, const std::wstring& defaultValue,
                               std::size_t bufferChars, const std::wstring& path) {
    if (bufferChars == 0) return {};
    bufferChars = std::min<std::size_t>(bufferChars, MAXDWORD);
    std::vector<wchar_t> buffer(bufferChars, L'\0');
    const DWORD copied = GetPrivateProfileStringW(section.c_str(), key.c_str(), defaultValue.c_str(), buffer.data(),
                                                  static_cast<DWORD>(bufferChars), path.c_str());
    // The text ends at its terminator; the count never passes it.
    std::size_t length = 0;
    while (length < copied && length + 1 < bufferChars && buffer[length] != L'\0') ++length;
    return std::wstring(buffer.data(), length);
}

}  // namespace vt4::platform
