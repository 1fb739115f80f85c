// Writing texture bundle parts: the LZMS buffer framing of compressed entries
// and the digests of entries, beside the part and entry layouts of
// media/bundle_format.h. Shared by the bundle tool vt4bundle and the tests,
// which also use the pieces to build damaged parts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "media/bundle_format.h"

namespace vt4::bundle {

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
