/*
 * Frames data as an LZMS buffer: a header with a check byte, then blocks that each follow their
 * stored size. Each block is compressed by the caller's function or kept plain, and empty data
 * gives the header alone.
 */
#include "tools/bundle/entry_encoding.h"

#include <zlib.h>

#include <algorithm>

#include "platform/common/lzms_buffer.h"
#include "platform/digests.h"

namespace vt4::bundle {

EntryDigest DigestOf(const void* data, std::size_t size) {
    EntryDigest digest{};
    platform::Sha256BytesRaw(data, size, digest.data());
    return digest;
}

Bytes EncodeLzmsBuffer(const unsigned char* data, std::size_t size, std::uint64_t blockBytes,
                       const BlockCompressor& compress) {
    namespace frame = platform::lzms_buffer;
    // A block size of 0 would keep the loop below from advancing, so it becomes 1.
    blockBytes = std::clamp<std::uint64_t>(blockBytes, 1, frame::kMaxBlockBytes);
    Bytes out(frame::kHeaderBytes);
    frame::WriteHeader({size, blockBytes}, 0, out.data());
    // The CRC runs over the header on both sides of the check byte, which cannot cover itself, and
    // its low eight bits are stored there.
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), out.data(), frame::kCheckByteOffset);
    const uLong full = crc32(crc, out.data() + frame::kCheckByteOffset + 1,
                             static_cast<uInt>(frame::kHeaderBytes - frame::kCheckByteOffset - 1));
    out[frame::kCheckByteOffset] = static_cast<unsigned char>(full & 0xFF);

    Bytes block;
    // 70 bytes in blocks of 32 give blocks of 32, 32 and 6.
    for (std::size_t done = 0; done < size;) {
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(blockBytes, size - done));
        std::size_t packed = 0;
        // A single byte cannot shrink, and its output buffer would have no room.
        if (compress && n > 1) {
            // A block that does not shrink is stored: its stored size then
            // equals the bytes it produces, which is what marks it as plain.
            block.resize(n - 1);
            packed = compress(data + done, n, block.data(), block.size());
        }
        const std::size_t at = out.size();
        out.resize(at + frame::kBlockSizeFieldBytes);
        PutLittleEndian(out.data() + at, packed ? packed : n, frame::kBlockSizeFieldBytes);
        if (packed) out.insert(out.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(packed));
        else out.insert(out.end(), data + done, data + done + n);
        done += n;
    }
    return out;
}

}  // namespace vt4::bundle
