#include "platform/common/shell_link.h"

#include <cstdint>
#include <limits>
#include <string>

namespace vt4::platform {
namespace {

// CLSID_ShellLink {00021401-0000-0000-C000-000000000046} as stored.
constexpr unsigned char kLinkClsid[16] = {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                          0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

constexpr std::uint32_t kHeaderSize = 0x4C;

// Link flags.
constexpr std::uint32_t kHasLinkInfo = 0x02;
constexpr std::uint32_t kHasName = 0x04;
constexpr std::uint32_t kHasWorkingDir = 0x10;
constexpr std::uint32_t kHasArguments = 0x20;
constexpr std::uint32_t kHasIconLocation = 0x40;
constexpr std::uint32_t kIsUnicode = 0x80;

constexpr std::uint32_t kShowNormal = 1;

// Link information.
constexpr std::uint32_t kLinkInfoHeaderAnsi = 0x1C;
constexpr std::uint32_t kLinkInfoHeaderUnicode = 0x24;
constexpr std::uint32_t kVolumeIdAndLocalBasePath = 0x01;
constexpr std::uint32_t kVolumeIdSize = 0x11;  // 16-byte header and an empty label
constexpr std::uint32_t kDriveFixed = 3;

// Text as UTF-16 code units, whatever the width of wchar_t.
std::u16string ToUtf16(const std::wstring& text) {
    std::u16string out;
    out.reserve(text.size());
    for (wchar_t wc : text) {
        if constexpr (sizeof(wchar_t) == 2) {
            out.push_back(static_cast<char16_t>(wc));
        } else {
            auto cp = static_cast<std::uint32_t>(wc);
            if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
            if (cp >= 0x10000) {
                cp -= 0x10000;
                out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
                out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
            } else {
                out.push_back(static_cast<char16_t>(cp));
            }
        }
    }
    return out;
}

bool IsAscii(const std::u16string& text) {
    for (char16_t c : text)
        if (c >= 0x80) return false;
    return true;
}

// The 8-bit copy of a path kept for readers that only know the ANSI field:
// ASCII stays, every other character becomes '?'.
std::string AsciiCopy(const std::u16string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
            ++i;  // one character, one '?'
        out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    }
    return out;
}

class Writer {
public:
    explicit Writer(Bytes& out) : out_(out) {}
    void U8(std::uint8_t v) { out_.push_back(v); }
    void U16(std::uint16_t v) {
        U8(static_cast<std::uint8_t>(v));
        U8(static_cast<std::uint8_t>(v >> 8));
    }
    void U32(std::uint32_t v) {
        U16(static_cast<std::uint16_t>(v));
        U16(static_cast<std::uint16_t>(v >> 16));
    }
    void Zeros(std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) U8(0);
    }
    void Raw(const unsigned char* data, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) U8(data[i]);
    }
    void AnsiZ(const std::string& s) {
        for (char c : s) U8(static_cast<std::uint8_t>(c));
        U8(0);
    }
    void Utf16(const std::u16string& s) {
        for (char16_t c : s) U16(c);
    }
    void Utf16Z(const std::u16string& s) {
        Utf16(s);
        U16(0);
    }

private:
    Bytes& out_;
};

// LinkInfo with a VolumeID and LocalBasePath and an empty CommonPathSuffix;
// the header grows by the two Unicode offsets when the path needs them.
void WriteLinkInfo(Writer& w, const std::u16string& target) {
    const bool unicode = !IsAscii(target);
    const std::string ansi = AsciiCopy(target);
    const std::uint32_t header = unicode ? kLinkInfoHeaderUnicode : kLinkInfoHeaderAnsi;
    const std::uint32_t volumeAt = header;
    const std::uint32_t localAt = volumeAt + kVolumeIdSize;
    const std::uint32_t suffixAt = localAt + static_cast<std::uint32_t>(ansi.size()) + 1;
    std::uint32_t end = suffixAt + 1;
    std::uint32_t localUnicodeAt = 0, suffixUnicodeAt = 0;
    if (unicode) {
        localUnicodeAt = end;
        suffixUnicodeAt = localUnicodeAt + 2 * static_cast<std::uint32_t>(target.size() + 1);
        end = suffixUnicodeAt + 2;
    }

    w.U32(end);
    w.U32(header);
    w.U32(kVolumeIdAndLocalBasePath);
    w.U32(volumeAt);
    w.U32(localAt);
    w.U32(0);  // no CommonNetworkRelativeLink
    w.U32(suffixAt);
    if (unicode) {
        w.U32(localUnicodeAt);
        w.U32(suffixUnicodeAt);
    }
    // VolumeID: size, drive type, serial number, label offset, empty label.
    w.U32(kVolumeIdSize);
    w.U32(kDriveFixed);
    w.U32(0);
    w.U32(0x10);
    w.U8(0);
    w.AnsiZ(ansi);
    w.U8(0);  // CommonPathSuffix
    if (unicode) {
        w.Utf16Z(target);
        w.U16(0);  // CommonPathSuffixUnicode
    }
}

}  // namespace

bool BuildShellLink(const ShortcutFields& fields, Bytes& out) {
    const std::u16string target = ToUtf16(fields.target);
    const std::u16string description = ToUtf16(fields.description);
    const std::u16string workingDir = ToUtf16(fields.workingDirectory);
    const std::u16string arguments = ToUtf16(fields.arguments);
    const std::u16string icon = ToUtf16(fields.iconPath);

    // Each string is counted in 16 bits; the link information in 32 (a path
    // that fits the 16-bit count keeps it far below that).
    constexpr std::size_t kMaxChars = std::numeric_limits<std::uint16_t>::max();
    for (const std::u16string* s : {&target, &description, &workingDir, &arguments, &icon})
        if (s->size() > kMaxChars) return false;

    std::uint32_t flags = kIsUnicode;
    if (!target.empty()) flags |= kHasLinkInfo;
    if (!description.empty()) flags |= kHasName;
    if (!workingDir.empty()) flags |= kHasWorkingDir;
    if (!arguments.empty()) flags |= kHasArguments;
    if (!icon.empty()) flags |= kHasIconLocation;

    Bytes bytes;
    Writer w(bytes);
    w.U32(kHeaderSize);
    w.Raw(kLinkClsid, sizeof kLinkClsid);
    w.U32(flags);
    w.U32(0);     // file attributes of the target: not known here
    w.Zeros(24);  // creation, access and write times
    w.U32(0);     // file size
    w.U32(static_cast<std::uint32_t>(fields.iconIndex));
    w.U32(kShowNormal);
    w.U16(0);     // hot key
    w.Zeros(10);  // reserved

    if (flags & kHasLinkInfo) WriteLinkInfo(w, target);
    // String data, in the order the format fixes; counts exclude terminators.
    for (const std::u16string* s : {&description, &workingDir, &arguments, &icon}) {
        if (s->empty()) continue;
        w.U16(static_cast<std::uint16_t>(s->size()));
        w.Utf16(*s);
    }
    w.U32(0);  // terminal block of the extra data

    out.swap(bytes);
    return true;
}

}  // namespace vt4::platform
