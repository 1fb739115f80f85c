// UTF-8 <-> wide (UTF-32) conversion. Ill-formed input becomes U+FFFD, one
// per maximal ill-formed subsequence, as the Unicode standard recommends.
#include "platform/text.h"

namespace vt4::platform {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one character at `text[i]`, advancing `i` past it (or past the
// ill-formed bytes it replaces).
char32_t DecodeOne(const std::string& text, std::size_t& i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i++);
    if (lead < 0x80) return lead;

    std::size_t length;
    char32_t value;
    unsigned char low = 0x80, high = 0xBF;  // range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;        // no overlong forms
        else if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
        if (lead == 0xF0) low = 0x90;        // no overlong forms
        else if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
    } else {
        return kReplacement;
    }
    for (std::size_t k = 1; k < length; ++k) {
        if (i >= text.size()) return kReplacement;
        const unsigned char next = byte(i);
        const unsigned char lo = k == 1 ? low : 0x80, hi = k == 1 ? high : 0xBF;
        if (next < lo || next > hi) return kReplacement;  // `next` starts the next character
        value = (value << 6) | (next & 0x3F);
        ++i;
    }
    return value;
}

void EncodeOne(char32_t c, std::string& out) {
    if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = kReplacement;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

std::wstring Utf8ToWide(const std::string& text) {
    std::wstring out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) out += static_cast<wchar_t>(DecodeOne(text, i));
    return out;
}

std::string WideToUtf8(const std::wstring& text) {
    std::string out;
    out.reserve(text.size());
    for (const wchar_t c : text) EncodeOne(static_cast<char32_t>(c), out);
    return out;
}

std::string WideToAnsi(const std::wstring& text, std::size_t maxBytes) {
    std::string out;
    for (const wchar_t c : text) {
        const std::size_t before = out.size();
        EncodeOne(static_cast<char32_t>(c), out);
        if (out.size() > maxBytes) {
            out.resize(before);  // never half a character
            break;
        }
    }
    return out;
}

}  // namespace vt4::platform
