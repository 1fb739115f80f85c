#include "tools/bundle/wimlib_compressor.h"

#include <wimlib.h>

#include <memory>

namespace vt4::bundle {

BlockCompressor MakeWimlibCompressor(std::uint64_t maxBlockBytes) {
    wimlib_compressor* raw = nullptr;
    if (wimlib_create_compressor(WIMLIB_COMPRESSION_TYPE_LZMS, maxBlockBytes, 0, &raw) != 0) return {};
    std::shared_ptr<wimlib_compressor> owner(raw, wimlib_free_compressor);
    return [owner](const unsigned char* in, std::size_t size, unsigned char* out, std::size_t capacity) {
        return wimlib_compress(in, size, out, capacity, owner.get());
    };
}

}  // namespace vt4::bundle
