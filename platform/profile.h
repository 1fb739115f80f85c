// Reads of settings files in the game's INI format, with the rules the game
// itself reads them by.
#pragma once

#include <cstddef>
#include <string>

namespace vt4::platform {

// [section] key's value read as an integer, as the game reads it;
// `defaultValue` when the file, section or key is missing or the value is empty.
int ReadProfileInt(const std::wstring& section, const std::wstring& key, int defaultValue, const std::wstring& path);
// [section] key's value, cut to `bufferChars` - 1 characters; `defaultValue`
// when the file, section or key is missing.
std::wstring ReadProfileString(const std::wstring& section, const std::wstring& key, const std::wstring& defaultValue,
                               std::size_t bufferChars, const std::wstring& path);

}  // namespace vt4::platform
