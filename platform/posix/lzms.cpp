// LZMS buffers decoded by the program itself: the Compression API's framing
// is read here, the raw LZMS blocks inside it are decoded by wimlib.
#include "platform/lzms.h"

#include <wimlib.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <mutex>

#include "platform/common/backend.h"
#include "platform/common/lzms_buffer.h"

namespace vt4::platform {

struct LzmsDecompressor {
    wimlib_decompressor* raw = nullptr;
};

namespace {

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

LzmsDecompressor* Backend::CreateLzmsDecompressor() {
    if (!LzmsAvailable()) return nullptr;
    wimlib_decompressor* raw = nullptr;
    // One decompressor serves every block size the framing allows.
    if (wimlib_create_decompressor(WIMLIB_COMPRESSION_TYPE_LZMS, lzms_buffer::kMaxBlockBytes, &raw) != 0)
        return nullptr;
    auto* decompressor = new (std::nothrow) LzmsDecompressor{raw};
    if (!decompressor) wimlib_free_decompressor(raw);
    return decompressor;
}

namespace {

// Decodes one block into `out`, which holds block.outBytes.
bool DecodeBlock(LzmsDecompressor* decompressor, const lzms_buffer::Block& block, unsigned char* out) {
    if (block.plain()) {
        std::memcpy(out, block.data, block.outBytes);
        return true;
    }
    return block.outBytes >= kMinLzmsBlockBytes &&
           wimlib_decompress(block.data, block.storedBytes, out, block.outBytes, decompressor->raw) == 0;
}

}  // namespace

bool LzmsDecompress(LzmsDecompressor* decompressor, const void* in, std::size_t inSize, void* out,
                    std::size_t outSize) {
    if (!decompressor) return false;
    auto* target = static_cast<unsigned char*>(out);
    lzms_buffer::BlockReader reader;
    if (!reader.Start(static_cast<const unsigned char*>(in), inSize, outSize)) return false;
    lzms_buffer::Block block;
    for (std::size_t produced = 0;;) {
        const auto step = reader.Next(block);
        if (step != lzms_buffer::BlockReader::Step::Block) return step == lzms_buffer::BlockReader::Step::End;
        if (!DecodeBlock(decompressor, block, target + produced)) return false;
        produced += block.outBytes;
    }
}

LzmsResult LzmsDecompressBlocks(LzmsDecompressor* decompressor, const void* in, std::size_t inSize,
                                std::uint64_t outSize, LzmsScratch& scratch, const LzmsBlockSink& sink) {
    if (!decompressor) return LzmsResult::Damaged;
    lzms_buffer::BlockReader reader;
    if (!reader.Start(static_cast<const unsigned char*>(in), inSize, outSize)) return LzmsResult::Damaged;
    lzms_buffer::Block block;
    for (;;) {
        const auto step = reader.Next(block);
        if (step == lzms_buffer::BlockReader::Step::End) return LzmsResult::Done;
        if (step == lzms_buffer::BlockReader::Step::Damaged) return LzmsResult::Damaged;
        if (block.plain()) {
            // Plain blocks go out from the input itself.
            if (!sink(block.data, block.outBytes)) return LzmsResult::Stopped;
            continue;
        }
        if (scratch.outCapacity < block.outBytes) {
            scratch.out.reset();
            scratch.outCapacity = 0;
            // The header's block size, not this block's: every block but the
            // last has it, and no block is larger.
            const auto size = static_cast<std::size_t>(std::min<std::uint64_t>(reader.header().blockBytes, outSize));
            scratch.out.reset(new (std::nothrow) unsigned char[size]);
            if (!scratch.out) return LzmsResult::NoMemory;
            scratch.outCapacity = size;
        }
        if (!DecodeBlock(decompressor, block, scratch.out.get())) return LzmsResult::Damaged;
        if (!sink(scratch.out.get(), block.outBytes)) return LzmsResult::Stopped;
    }
}

void CloseLzmsDecompressor(LzmsDecompressor* decompressor) {
    if (!decompressor) return;
    wimlib_free_decompressor(decompressor->raw);
    delete decompressor;
}

}  // namespace vt4::platform
