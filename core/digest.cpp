/*
 * Computes SHA-256 through the platform layer and spells the 32 raw bytes as 64 hex characters; a
 * caller's string is assigned only after the hash has succeeded.
 */
#include "core/digest.h"

#include "platform/digests.h"

namespace vt4 {

std::string ToHexLower(const void* data, std::size_t size) {
    static const char kAlphabet[] = "0123456789abcdef";
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::string out;
    out.reserve(size * 2);
    for (std::size_t i = 0; i < size; ++i) {
        // High nibble first: the byte 0x3A gives '3' (0x3A >> 4 is 3), then 'a' (0x3A & 15 is 10).
        out += kAlphabet[bytes[i] >> 4];
        out += kAlphabet[bytes[i] & 15];
    }
    return out;
}

bool Sha256File(const std::wstring& path, std::string& digest) {
    unsigned char raw[32];
    if (!platform::Sha256FileRaw(path, raw)) return false;
    digest = ToHexLower(raw, sizeof raw);
    return true;
}

bool Sha256Bytes(const void* data, std::size_t size, std::string& digest) {
    unsigned char raw[32];
    if (!platform::Sha256BytesRaw(data, size, raw)) return false;
    digest = ToHexLower(raw, sizeof raw);
    return true;
}

bool Sha256BytesRaw(const void* data, std::size_t size, unsigned char out[32]) {
    return platform::Sha256BytesRaw(data, size, out);
}

}  // namespace vt4
