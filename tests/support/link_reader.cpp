/*
 * Parses the bytes of a shell link file into LinkFields, and gives a path the form it has below
 * Wine's drive Z:. The reader moves one offset forward from the fixed header through the optional
 * item ID list and link information to the counted strings, with the header's flags telling which
 * of them are present. A read out of range yields 0 and sets a lasting failure, so a false result
 * may leave the output partly filled.
 */
#include "tests/support/link_reader.h"

namespace vt4::test {
namespace {

class LinkReader {
public:
    explicit LinkReader(const Bytes& bytes) : b_(bytes) {}

    bool Read(LinkFields& out) {
        static const unsigned char kClsid[16] = {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                                 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
        // The range check has to come before the loop, which indexes the bytes directly.
        if (U32(0) != 0x4C || !Has(4, 16)) return false;
        for (int i = 0; i < 16; ++i)
            if (b_[4 + i] != kClsid[i]) return false;
        const std::uint32_t flags = U32(0x14);
        out.iconIndex = static_cast<std::int32_t>(U32(0x38));
        std::size_t at = 0x4C;
        // The list's size does not count its own two bytes: a size of 20 moves from 0x4C to 0x62.
        if (flags & 0x01) at += 2 + U16(at);  // item ID list
        if (flags & 0x02) {
            if (!ReadTarget(at, out.target)) return false;
            // This size counts its own four bytes, so nothing is added to it.
            at += U32(at);
        }
        const bool unicode = (flags & 0x80) != 0;
        // The rows stand in the order the strings have in the file; one with a null target is read
        // only to move past it.
        const struct {
            std::uint32_t flag;
            std::wstring* text;
        } strings[] = {{0x04, &out.description},
                       {0x08, nullptr},
                       {0x10, &out.workingDirectory},
                       {0x20, &out.arguments},
                       {0x40, &out.iconPath}};
        for (const auto& s : strings) {
            if (!(flags & s.flag)) continue;
            std::wstring text;
            if (!ReadCounted(at, unicode, text)) return false;
            if (s.text) *s.text = text;
        }
        return ok_;
    }

private:
    // Once a range has failed, every later check fails too, so ok_ at the end speaks for all the
    // reads.
    bool Has(std::size_t at, std::size_t n) {
        if (at + n > b_.size()) ok_ = false;
        return ok_;
    }
    std::uint32_t U16(std::size_t at) { return Has(at, 2) ? b_[at] | b_[at + 1] << 8 : 0; }
    std::uint32_t U32(std::size_t at) { return Has(at, 4) ? U16(at) | U16(at + 2) << 16 : 0; }

    void Push(std::wstring& out, std::uint32_t unit, std::uint32_t& high) {
        if (sizeof(wchar_t) == 4 && unit >= 0xD800 && unit <= 0xDBFF) {
            high = unit;
            return;
        }
        // 0xD83D followed by 0xDE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
        if (sizeof(wchar_t) == 4 && high && unit >= 0xDC00 && unit <= 0xDFFF)
            unit = 0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00);
        high = 0;
        out.push_back(static_cast<wchar_t>(unit));
    }
    // A NUL-terminated 8-bit (bytes taken as code points) or UTF-16 string.
    bool ReadZ(std::size_t at, bool unicode, std::wstring& out) {
        std::uint32_t high = 0;
        for (;; at += unicode ? 2 : 1) {
            if (!Has(at, unicode ? 2 : 1)) return false;
            const std::uint32_t unit = unicode ? U16(at) : b_[at];
            if (unit == 0) return true;
            Push(out, unit, high);
        }
    }
    // A string counted in characters; a terminator counted with it is dropped.
    bool ReadCounted(std::size_t& at, bool unicode, std::wstring& out) {
        const std::size_t count = U16(at);
        at += 2;
        std::uint32_t high = 0;
        for (std::size_t i = 0; i < count; ++i, at += unicode ? 2 : 1) {
            if (!Has(at, unicode ? 2 : 1)) return false;
            Push(out, unicode ? U16(at) : b_[at], high);
        }
        if (!out.empty() && out.back() == L'\0') out.pop_back();
        return ok_;
    }
    // The local base path and common path suffix of the link information,
    // from their UTF-16 copies when the header has room for them.
    bool ReadTarget(std::size_t at, std::wstring& out) {
        const std::uint32_t size = U32(at), header = U32(at + 4), flags = U32(at + 8);
        if (!Has(at, size) || !(flags & 0x01)) return false;
        // The two UTF-16 offsets lie at 28 and 32, so the header has room for both from 36 (0x24)
        // bytes on.
        const std::uint32_t localW = header >= 0x24 ? U32(at + 28) : 0;
        const std::uint32_t suffixW = header >= 0x24 ? U32(at + 32) : 0;
        // ReadZ appends, so the suffix lands straight after the base path; `out` must be empty at
        // the start.
        if (localW) return ReadZ(at + localW, true, out) && (!suffixW || ReadZ(at + suffixW, true, out));
        return ReadZ(at + U32(at + 16), false, out) && ReadZ(at + U32(at + 24), false, out);
    }

    const Bytes& b_;
    bool ok_ = true;
};

}  // namespace

bool ReadLinkFields(const Bytes& bytes, LinkFields& out) { return LinkReader(bytes).Read(out); }

std::wstring SeenOnDriveZ(const std::wstring& path) {
#ifdef _WIN32
    return path;
#else
    // /tmp/a.exe becomes Z:\tmp\a.exe.
    std::wstring windows = L"Z:" + path;
    for (wchar_t& c : windows)
        if (c == L'/') c = L'\\';
    return windows;
#endif
}

}  // namespace vt4::test
