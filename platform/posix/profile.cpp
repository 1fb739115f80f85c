// Private-profile reads that answer as GetPrivateProfileIntW and
// GetPrivateProfileStringW do for the same file:
// - the text is UTF-16 (either byte order) or UTF-8 after a byte order mark,
//   otherwise the ANSI code page, which is UTF-8 here;
// - lines end at CR or LF; blanks (tab to CR, space, ^Z) around lines, names
//   and values do not count; lines before the first header form a section
//   without a name; a line starting with "[" that holds a "]" is a header
//   whose name runs to the last "]"; any other line is a key, up to its
//   first "=", and the rest is its value; ";" lines are keys like any other;
// - names compare without regard to ASCII letter case, and only the first
//   section of a name is searched; in it the first key of the name counts;
// - a key without "=" reads as missing, a key with "=" but nothing after it
//   as an empty value;
// - one pair of surrounding quotes is removed and the value is cut to the
//   buffer, with the system's quirk that a quoted value of exactly the
//   buffer's length loses its last character as well;
// - the default loses its trailing spaces (all but its first character);
//   when the file cannot be opened for another reason than a missing file
//   in an existing folder, it is copied as it is, without the quote rule;
// - integers: the string read through a buffer of 30 characters, then
//   leading control characters and spaces skipped, an optional sign, an
//   optional prefix "0x", "0o" or "0b" (lower case), digits up to the first
//   character that is not one, with 32-bit wrap-around; an empty string
//   gives the default.
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/profile.h"
#include "platform/text.h"
#include "platform/whole_files.h"

namespace vt4::platform {
namespace {

constexpr std::size_t kIntBufferChars = 30;

bool IsBlank(wchar_t c) { return c == L' ' || (c >= L'\t' && c <= L'\r') || c == 0x1a; }

std::wstring_view TrimLeft(std::wstring_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    return s;
}

std::wstring_view TrimRight(std::wstring_view s) {
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

std::wstring_view Trim(std::wstring_view s) { return TrimRight(TrimLeft(s)); }

// The system's strings end at their first NUL.
std::wstring_view UpToNul(std::wstring_view s) { return s.substr(0, s.find(L'\0')); }

std::wstring DecodeUtf16(const Bytes& bytes, bool bigEndian) {
    std::wstring text;
    const std::size_t units = (bytes.size() - 2) / 2;
    text.reserve(units);
    auto unit = [&](std::size_t i) -> char32_t {
        const unsigned char a = bytes[2 + 2 * i], b = bytes[3 + 2 * i];
        return bigEndian ? (a << 8 | b) : (b << 8 | a);
    };
    for (std::size_t i = 0; i < units; ++i) {
        const char32_t u = unit(i);
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units) {
            const char32_t low = unit(i + 1);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                text += static_cast<wchar_t>(0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
                ++i;
                continue;
            }
        }
        text += (u >= 0xD800 && u <= 0xDFFF) ? L'\xFFFD' : static_cast<wchar_t>(u);
    }
    return text;
}

std::wstring DecodeProfile(const Bytes& bytes) {
    if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF)
        return Utf8ToWide(std::string(bytes.begin() + 3, bytes.end()));
    if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) return DecodeUtf16(bytes, false);
    if (bytes.size() >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) return DecodeUtf16(bytes, true);
    return Utf8ToWide(std::string(bytes.begin(), bytes.end()));
}

enum class ProfileFile { Read, Absent, Unreadable };

bool FolderExists(const std::wstring& path) {
    const std::size_t slash = path.find_last_of(L"\\/");
    if (slash == std::wstring::npos) return true;  // the current folder
    if (slash == 0) return true;                   // the root
    return GetPathKind(path.substr(0, slash)) == PathKind::Directory;
}

ProfileFile LoadProfile(const std::wstring& path, std::wstring& text) {
    switch (GetPathKind(path)) {
        case PathKind::File: {
            Bytes bytes;
            if (!ReadWholeFile(path, bytes)) return ProfileFile::Unreadable;
            text = DecodeProfile(bytes);
            return ProfileFile::Read;
        }
        case PathKind::Missing: return FolderExists(path) ? ProfileFile::Absent : ProfileFile::Unreadable;
        case PathKind::Directory: break;
    }
    return ProfileFile::Unreadable;
}

// The value of `key` in the first section named `section`; nothing when that
// section lacks the key or the key's line has no "=".
std::optional<std::wstring_view> FindValue(std::wstring_view text, std::wstring_view section, std::wstring_view key) {
    section = Trim(UpToNul(section));
    key = Trim(UpToNul(key));
    bool inSection = section.empty();  // the lines before the first header
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find_first_of(L"\r\n", pos);
        if (end == std::wstring_view::npos) end = text.size();
        const std::wstring_view line = Trim(text.substr(pos, end - pos));
        pos = end + 1;
        if (line.empty()) continue;

        const std::size_t close = line.rfind(L']');
        if (line.front() == L'[' && close != std::wstring_view::npos) {
            if (inSection) return std::nullopt;
            inSection = EqualsIgnoringCase(Trim(UpToNul(line.substr(1, close - 1))), section);
            continue;
        }
        if (!inSection) continue;

        const std::size_t equals = line.find(L'=');
        const std::wstring_view name = equals == std::wstring_view::npos ? line : TrimRight(line.substr(0, equals));
        if (!EqualsIgnoringCase(UpToNul(name), key)) continue;
        if (equals == std::wstring_view::npos) return std::nullopt;
        return UpToNul(TrimLeft(line.substr(equals + 1)));
    }
    return std::nullopt;
}

// Copies a value into a buffer of `chars` characters (at least 1).
std::wstring CopyEntry(std::wstring_view value, std::size_t chars) {
    bool quoted = false;
    if (value.size() >= 2 && (value.front() == L'"' || value.front() == L'\'') && value.back() == value.front()) {
        quoted = true;
        value.remove_prefix(1);
    }
    std::wstring copy(value.substr(0, chars - 1));
    if (quoted && chars >= value.size() && !copy.empty()) copy.pop_back();
    return copy;
}

std::wstring_view StripDefault(std::wstring_view value) {
    while (value.size() > 1 && value.back() == L' ') value.remove_suffix(1);
    return value;
}

std::int32_t ParseInteger(std::wstring_view s) {
    std::size_t i = 0;
    while (i < s.size() && static_cast<std::uint32_t>(s[i]) <= 0x20) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == L'+' || s[i] == L'-')) negative = s[i++] == L'-';
    std::uint32_t base = 10;
    if (s.size() - i >= 2 && s[i] == L'0') {
        switch (s[i + 1]) {
            case L'x': base = 16; break;
            case L'o': base = 8; break;
            case L'b': base = 2; break;
            default: break;
        }
        if (base != 10) i += 2;
    }
    std::uint32_t total = 0;
    for (; i < s.size(); ++i) {
        const wchar_t c = s[i];
        std::uint32_t digit = 99;
        if (c >= L'0' && c <= L'9') digit = c - L'0';
        else if (c >= L'A' && c <= L'Z') digit = c - L'A' + 10;
        else if (c >= L'a' && c <= L'z') digit = c - L'a' + 10;
        if (digit >= base) break;
        total = total * base + digit;
    }
    return static_cast<std::int32_t>(negative ? 0u - total : total);
}

}  // namespace

std::wstring ReadProfileString(const std::wstring& section, const std::wstring& key, const std::wstring& defaultValue,
                               std::size_t bufferChars, const std::wstring& path) {
    if (bufferChars == 0) return {};
    const std::wstring_view fallback = StripDefault(UpToNul(defaultValue));
    std::wstring text;
    switch (LoadProfile(path, text)) {
        case ProfileFile::Read: {
            const std::optional<std::wstring_view> value = FindValue(text, section, key);
            return CopyEntry(value ? *value : fallback, bufferChars);
        }
        case ProfileFile::Absent: return CopyEntry(fallback, bufferChars);
        case ProfileFile::Unreadable: break;
    }
    return std::wstring(fallback.substr(0, bufferChars - 1));
}

int ReadProfileInt(const std::wstring& section, const std::wstring& key, int defaultValue, const std::wstring& path) {
    const std::wstring value = ReadProfileString(section, key, L"", kIntBufferChars, path);
    if (value.empty()) return defaultValue;
    return ParseInteger(value);
}

}  // namespace vt4::platform
