#include "tools/bundle/bundle_format.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "platform/common/lzms_buffer.h"
#include "platform/digests.h"

namespace vt4::bundle {
namespace {

void PutLe(unsigned char* p, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) p[i] = static_cast<unsigned char>(value >> (8 * i));
}

void AppendLe(Bytes& out, std::uint64_t value, int bytes) {
    const std::size_t at = out.size();
    out.resize(at + static_cast<std::size_t>(bytes));
    PutLe(out.data() + at, value, bytes);
}

}  // namespace

Bytes EncodePartHeader(const PartHeader& header) {
    Bytes out(PartHeaderBytes, 0);
    std::memcpy(out.data(), "VT4TEX01", 8);
    PutLe(out.data() + 8, header.partNumber, 4);
    PutLe(out.data() + 12, header.partCount, 4);
    std::memcpy(out.data() + 16, header.bundleId.data(), 16);
    PutLe(out.data() + 32, header.entryCount, 4);
    PutLe(out.data() + 36, header.fileCount, 4);
    PutLe(out.data() + 40, header.unpackedBytes, 8);
    PutLe(out.data() + 48, header.partBytes, 8);
    return out;
}

Bytes EncodeEntry(const Entry& entry, const std::uint64_t* storedSize) {
    Bytes out;
    out.reserve(EntryHeaderBytes + entry.path.size() + entry.data.size());
    AppendLe(out, entry.path.size(), 2);
    out.push_back(entry.kind);
    out.push_back(0);
    AppendLe(out, entry.unpackedSize, 8);
    AppendLe(out, storedSize ? *storedSize : entry.data.size(), 8);
    out.insert(out.end(), entry.digest.begin(), entry.digest.end());
    out.insert(out.end(), entry.path.begin(), entry.path.end());
    out.insert(out.end(), entry.data.begin(), entry.data.end());
    return out;
}

std::string PartFileName(const std::string& release, std::uint32_t number, std::uint32_t count) {
    return std::string(PartNamePrefix) + release + "-" + std::to_string(number) + "of" + std::to_string(count) +
           PartExtension;
}

EntryDigest DigestOf(const void* data, std::size_t size) {
    EntryDigest digest{};
    platform::Sha256BytesRaw(data, size, digest.data());
    return digest;
}

Bytes EncodeLzmsBuffer(const unsigned char* data, std::size_t size, std::uint64_t blockBytes,
                       const BlockCompressor& compress) {
    namespace frame = platform::lzms_buffer;
    blockBytes = std::clamp<std::uint64_t>(blockBytes, 1, frame::kMaxBlockBytes);
    Bytes out(frame::kHeaderBytes);
    frame::WriteHeader({size, blockBytes}, 0, out.data());
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), out.data(), frame::kCheckByteOffset);
    const uLong full = crc32(crc, out.data() + frame::kCheckByteOffset + 1,
                             static_cast<uInt>(frame::kHeaderBytes - frame::kCheckByteOffset - 1));
    out[frame::kCheckByteOffset] = static_cast<unsigned char>(full & 0xFF);

    Bytes block;
    for (std::size_t at = 0; at < size;) {
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(blockBytes, size - at));
        std::size_t packed = 0;
        if (compress && n > 1) {
            // A block that does not shrink is stored: its stored size then
            // equals the bytes it produces, which is what marks it as plain.
            block.resize(n - 1);
            packed = compress(data + at, n, block.data(), block.size());
        }
        AppendLe(out, packed ? packed : n, frame::kBlockSizeFieldBytes);
        if (packed) out.insert(out.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(packed));
        else out.insert(out.end(), data + at, data + at + n);
        at += n;
    }
    return out;
}

}  // namespace vt4::bundle
