// Conversion between the program's wide text and 8-bit text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vt4::platform {

// UTF-8 <-> wide. An empty input gives an empty output; invalid input is
// converted with replacement characters, never refused.
std::wstring Utf8ToWide(const std::string& text);
std::string WideToUtf8(const std::wstring& text);
// Wide text in the 8-bit code page that the game's own files use (UTF-8 where
// there is none), cut to at most `maxBytes`.
std::string WideToAnsi(const std::wstring& text, std::size_t maxBytes);

// Lower-cases ASCII A to Z only, as Windows compares the names of the game's
// files; every other character stays as it is.
inline char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
inline wchar_t AsciiLower(wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; }
// Equal when only ASCII letter case differs.
template <typename Char>
bool EqualsIgnoringCase(std::basic_string_view<Char> a, std::basic_string_view<Char> b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    return true;
}
inline bool EqualsIgnoringCase(std::string_view a, std::string_view b) { return EqualsIgnoringCase<char>(a, b); }
inline bool EqualsIgnoringCase(std::wstring_view a, std::wstring_view b) { return EqualsIgnoringCase<wchar_t>(a, b); }
// `text` begins with `prefix`, ASCII letter case aside.
inline bool StartsWithIgnoringCase(std::wstring_view text, std::wstring_view prefix) {
    return text.size() >= prefix.size() && EqualsIgnoringCase(text.substr(0, prefix.size()), prefix);
}

}  // namespace vt4::platform
