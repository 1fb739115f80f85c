// Writing texture bundle parts: the part header, the entries and the LZMS
// buffer framing of compressed entries. Shared by the bundle tool vt4bundle
// and the tests, which also use the pieces to build damaged parts.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vt4::bundle {

using Bytes = std::vector<unsigned char>;
using EntryDigest = std::array<unsigned char, 32>;
using BundleId = std::array<unsigned char, 16>;

inline constexpr char PartNamePrefix[] = "VT4Hire-ModernizationPatch-Textures-";
inline constexpr char PartExtension[] = ".vt4tex";
inline constexpr std::size_t PartHeaderBytes = 64;
inline constexpr std::size_t EntryHeaderBytes = 52;

enum class EntryKind : std::uint8_t { Stored = 0, Lzms = 1, Copy = 2 };

struct PartHeader {
    std::uint32_t partNumber = 1;
    std::uint32_t partCount = 1;
    BundleId bundleId{};
    std::uint32_t entryCount = 0;
    std::uint32_t fileCount = 0;
    std::uint64_t unpackedBytes = 0;
    std::uint64_t partBytes = 0;
};

// One entry as it is stored; `kind` is a byte so that tests can store values
// the installer must refuse.
struct Entry {
    std::string path;  // UTF-8, '/' between folders
    std::uint8_t kind = 0;
    std::uint64_t unpackedSize = 0;
    EntryDigest digest{};
    Bytes data;  // stored bytes, LZMS buffer, or the copy's source path
};

Bytes EncodePartHeader(const PartHeader& header);
// Entry header, path and data; the stored size is the data's size unless
// `storedSize` overrides it.
Bytes EncodeEntry(const Entry& entry, const std::uint64_t* storedSize = nullptr);

// "VT4Hire-ModernizationPatch-Textures-<release>-<number>of<count>.vt4tex"
std::string PartFileName(const std::string& release, std::uint32_t number, std::uint32_t count);

// SHA-256 of `size` bytes.
EntryDigest DigestOf(const void* data, std::size_t size);

// Compresses one block of raw LZMS into `out` of `capacity` bytes; returns the
// compressed size, or 0 when it does not fit (the block is then stored).
using BlockCompressor =
    std::function<std::size_t(const unsigned char* in, std::size_t size, unsigned char* out, std::size_t capacity)>;

// The block size the tool compresses with (the framing allows up to 64 MiB).
inline constexpr std::uint64_t DefaultBlockBytes = 32ull * 1024 * 1024;

// `data` in the Compression API's LZMS buffer framing, in blocks of
// `blockBytes`; without a compressor every block is stored.
Bytes EncodeLzmsBuffer(const unsigned char* data, std::size_t size, std::uint64_t blockBytes,
                       const BlockCompressor& compress);

}  // namespace vt4::bundle
