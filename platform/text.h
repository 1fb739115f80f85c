// Conversion between the program's wide text and 8-bit text.
#pragma once

#include <cstddef>
#include <string>

namespace vt4::platform {

// UTF-8 <-> wide. An empty input gives an empty output; invalid input is
// converted with replacement characters, never refused.
std::wstring Utf8ToWide(const std::string& text);
std::string WideToUtf8(const std::wstring& text);
// Wide text in the 8-bit code page that the game's own files use (UTF-8 where
// there is none), cut to at most `maxBytes`.
std::string WideToAnsi(const std::wstring& text, std::size_t maxBytes);

}  // namespace vt4::platform
