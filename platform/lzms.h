// LZMS decompression of Compression API buffers (the texture bundles' kind-1
// entries). On Windows the system's cabinet.dll does the work; elsewhere the
// program decodes the same buffer framing itself, with wimlib for the raw LZMS
// blocks inside it.
#pragma once

#include <cstddef>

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
bool LzmsDecompress(LzmsDecompressor* decompressor, const void* in, std::size_t inSize, void* out,
                    std::size_t outSize);

// Null is allowed and does nothing.
void CloseLzmsDecompressor(LzmsDecompressor* decompressor);

}  // namespace vt4::platform
