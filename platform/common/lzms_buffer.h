// The Compression API's buffer framing around LZMS data, as the API's Compress
// produces it in buffer mode: a 24-byte header, then the blocks in order, each
// a 32-bit stored size and that many bytes. Every block but the last produces
// `blockBytes`; a block stored at the size it produces holds plain bytes, any
// other block is raw LZMS. All integers little-endian.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vt4::platform::lzms_buffer {

inline constexpr std::uint32_t kSignature = 0xC0E5510A;
inline constexpr std::size_t kHeaderBytes = 24;
inline constexpr std::uint8_t kAlgorithmLzms = 5;
inline constexpr std::uint64_t kMaxBlockBytes = 64ull * 1024 * 1024;
inline constexpr std::size_t kBlockSizeFieldBytes = 4;

struct Header {
    std::uint64_t totalBytes = 0;  // uncompressed
    std::uint64_t blockBytes = 0;  // uncompressed size of every block but the last
};

// Reads the header at `data`; false when the buffer is shorter than a header or
// its signature, header size, algorithm or block size is not one this framing
// allows. The check byte is not tested: each texture entry carries a digest.
bool ReadHeader(const unsigned char* data, std::size_t size, Header& header);

// The 24 header bytes; `checkByte` is the low byte of the CRC-32 of the other 23.
void WriteHeader(const Header& header, std::uint8_t checkByte, unsigned char out[kHeaderBytes]);

// Offset of the check byte in the header.
inline constexpr std::size_t kCheckByteOffset = 6;

// The check byte of a header: the low byte of the CRC-32 of its other 23 bytes.
std::uint8_t CheckByte(const unsigned char header[kHeaderBytes]);

// One block of a buffer: its stored bytes and how many bytes it produces.
struct Block {
    const unsigned char* data = nullptr;
    std::size_t storedBytes = 0;
    std::size_t outBytes = 0;
    bool plain() const { return storedBytes == outBytes; }  // stored as is
};

// Walks the blocks of a buffer in order, checking the framing as it goes.
class BlockReader {
public:
    enum class Step { Block, End, Damaged };

    // False when the header is not allowed or its total is not `outBytes`.
    bool Start(const unsigned char* data, std::size_t size, std::uint64_t outBytes);
    const Header& header() const { return header_; }
    // The next block; End once the blocks have produced the whole total and
    // the buffer ends there; Damaged when a size field or a block does not fit,
    // or bytes follow the last block.
    Step Next(Block& block);

private:
    const unsigned char* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t at_ = 0;
    std::uint64_t produced_ = 0;
    Header header_;
};

}  // namespace vt4::platform::lzms_buffer
