#include "platform/common/lzms_buffer.h"

namespace vt4::platform::lzms_buffer {
namespace {

std::uint64_t Le(const unsigned char* p, int bytes) {
    std::uint64_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | p[i];
    return value;
}

void PutLe(unsigned char* p, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) p[i] = static_cast<unsigned char>(value >> (8 * i));
}

std::uint32_t Crc32(std::uint32_t crc, const unsigned char* p, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        crc ^= p[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return crc;
}

}  // namespace

std::uint8_t CheckByte(const unsigned char header[kHeaderBytes]) {
    std::uint32_t crc = Crc32(0xFFFFFFFFu, header, kCheckByteOffset);
    crc = Crc32(crc, header + kCheckByteOffset + 1, kHeaderBytes - kCheckByteOffset - 1);
    return static_cast<std::uint8_t>(~crc & 0xFF);
}

bool BlockReader::Start(const unsigned char* data, std::size_t size, std::uint64_t outBytes) {
    data_ = data;
    size_ = size;
    at_ = kHeaderBytes;
    produced_ = 0;
    return ReadHeader(data, size, header_) && header_.totalBytes == outBytes;
}

BlockReader::Step BlockReader::Next(Block& block) {
    if (produced_ == header_.totalBytes) return at_ == size_ ? Step::End : Step::Damaged;
    block.outBytes = static_cast<std::size_t>(
        header_.blockBytes < header_.totalBytes - produced_ ? header_.blockBytes : header_.totalBytes - produced_);
    if (size_ - at_ < kBlockSizeFieldBytes) return Step::Damaged;
    block.storedBytes = static_cast<std::size_t>(Le(data_ + at_, 4));
    at_ += kBlockSizeFieldBytes;
    if (block.storedBytes == 0 || block.storedBytes > size_ - at_) return Step::Damaged;
    block.data = data_ + at_;
    at_ += block.storedBytes;
    produced_ += block.outBytes;
    return Step::Block;
}

bool ReadHeader(const unsigned char* data, std::size_t size, Header& header) {
    if (size < kHeaderBytes) return false;
    if (Le(data, 4) != kSignature || Le(data + 4, 2) != kHeaderBytes || data[7] != kAlgorithmLzms) return false;
    header.totalBytes = Le(data + 8, 8);
    header.blockBytes = Le(data + 16, 8);
    return header.blockBytes > 0 && header.blockBytes <= kMaxBlockBytes;
}

void WriteHeader(const Header& header, std::uint8_t checkByte, unsigned char out[kHeaderBytes]) {
    PutLe(out, kSignature, 4);
    PutLe(out + 4, kHeaderBytes, 2);
    out[kCheckByteOffset] = checkByte;
    out[7] = kAlgorithmLzms;
    PutLe(out + 8, header.totalBytes, 8);
    PutLe(out + 16, header.blockBytes, 8);
}

}  // namespace vt4::platform::lzms_buffer
