// LZMS buffers decoded by the program itself: the Compression API's framing
// is read here, the raw LZMS blocks inside it are decoded by wimlib.
#include "platform/lzms.h"

#include <wimlib.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <mutex>

#include "platform/common/lzms_buffer.h"
#include "platform/fault_hook.h"

namespace vt4::platform {

struct LzmsDecompressor {
    wimlib_decompressor* raw = nullptr;
};

namespace {

std::uint32_t Le32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// LZMS data takes at least 4 bytes, so a compressor stores a block of one or
// two bytes as is. wimlib's decoder must never see one: asked for so few
// bytes, it reads outside its tables.
constexpr std::size_t kMinLzmsBlockBytes = 3;

}  // namespace

bool LzmsAvailable() {
    static std::once_flag once;
    static bool available = false;
    std::call_once(once, [] { available = wimlib_global_init(0) == 0; });
    return available;
}

LzmsDecompressor* CreateLzmsDecompressor() {
    if (!LzmsAvailable() || fault::IsDecompressorFailing()) return nullptr;
    wimlib_decompressor* raw = nullptr;
    // One decompressor serves every block size the framing allows.
    if (wimlib_create_decompressor(WIMLIB_COMPRESSION_TYPE_LZMS, lzms_buffer::kMaxBlockBytes, &raw) != 0)
        return nullptr;
    auto* decompressor = new (std::nothrow) LzmsDecompressor{raw};
    if (!decompressor) wimlib_free_decompressor(raw);
    return decompressor;
}

bool LzmsDecompress(LzmsDecompressor* decompressor, const void* in, std::size_t inSize, void* out,
                    std::size_t outSize) {
    if (!decompressor) return false;
    const auto* data = static_cast<const unsigned char*>(in);
    auto* target = static_cast<unsigned char*>(out);
    lzms_buffer::Header header;
    if (!lzms_buffer::ReadHeader(data, inSize, header) || header.totalBytes != outSize) return false;

    std::size_t at = lzms_buffer::kHeaderBytes;
    std::size_t produced = 0;
    while (produced < outSize) {
        const std::size_t blockOut =
            static_cast<std::size_t>(std::min<std::uint64_t>(header.blockBytes, outSize - produced));
        if (inSize - at < lzms_buffer::kBlockSizeFieldBytes) return false;
        const std::size_t stored = Le32(data + at);
        at += lzms_buffer::kBlockSizeFieldBytes;
        if (stored == 0 || stored > inSize - at) return false;
        if (stored == blockOut) {
            std::memcpy(target + produced, data + at, blockOut);
        } else if (blockOut < kMinLzmsBlockBytes ||
                   wimlib_decompress(data + at, stored, target + produced, blockOut, decompressor->raw) != 0) {
            return false;
        }
        at += stored;
        produced += blockOut;
    }
    return at == inSize;
}

void CloseLzmsDecompressor(LzmsDecompressor* decompressor) {
    if (!decompressor) return;
    wimlib_free_decompressor(decompressor->raw);
    delete decompressor;
}

}  // namespace vt4::platform
