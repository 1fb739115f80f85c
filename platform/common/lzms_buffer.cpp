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

}  // namespace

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
