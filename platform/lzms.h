// LZMS decompression of Compression API buffers (the texture bundles' kind-1
// entries). On Windows the system's cabinet.dll does the work; elsewhere the
// program decodes the same buffer framing itself, with wimlib for the raw LZMS
// blocks inside it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace vt4::platform {

// Whether a decompressor can be had at all. The library behind it is looked up
// once per process, thread-safely; a failed look-up is not retried. False on
// Windows before Windows 8 (cabinet.dll without the Compression API).
bool LzmsAvailable();

// One decompressor; each decoder thread creates its own and never shares it.
struct LzmsDecompressor;

// Null when the decompressor cannot be created (or LZMS is not available).
LzmsDecompressor* CreateLzmsDecompressor();

// Decompresses one complete buffer in buffer mode. True only when the call
// succeeded and produced exactly `outSize` bytes.
bool LzmsDecompress(LzmsDecompressor* decompressor, const void* in, std::size_t inSize, void* out, std::size_t outSize);

// Memory a decoder keeps between buffers: the bytes of one block (at most
// 64 MiB), and on Windows the one block handed to the system at a time.
struct LzmsScratch {
    std::unique_ptr<unsigned char[]> out;
    std::size_t outCapacity = 0;
    std::unique_ptr<unsigned char[]> in;
    std::size_t inCapacity = 0;
};

enum class LzmsResult { Done, Damaged, NoMemory, Stopped };

// Receives the produced bytes in order, one block at a time; false stops the
// decoding (LzmsResult::Stopped).
using LzmsBlockSink = std::function<bool(const unsigned char* data, std::size_t size)>;

// Decompresses one complete buffer that produces `outSize` bytes block by
// block, so that memory beyond the input is one block whatever `outSize`
// says. Damaged when the buffer does not produce exactly `outSize` bytes (the
// blocks before the damage may have reached `sink`); NoMemory when the block
// cannot be had. On Windows, where the system decodes whole buffers, a buffer
// of up to LzmsWholeBufferBytes goes to it whole and a larger one block by
// block, each block framed as a buffer of its own.
LzmsResult LzmsDecompressBlocks(LzmsDecompressor* decompressor, const void* in, std::size_t inSize,
                                std::uint64_t outSize, LzmsScratch& scratch, const LzmsBlockSink& sink);
inline constexpr std::uint64_t LzmsWholeBufferBytes = 64ull << 20;

// Null is allowed and does nothing.
void CloseLzmsDecompressor(LzmsDecompressor* decompressor);

}  // namespace vt4::platform
