// wimlib's LZMS compressor as the bundle tool's block compressor (native only).
#pragma once

#include <cstdint>

#include "tools/bundle/entry_encoding.h"

namespace vt4::bundle {

// A compressor for blocks of up to `maxBlockBytes`, for one thread at a time;
// an empty function when wimlib cannot make one.
BlockCompressor MakeWimlibCompressor(std::uint64_t maxBlockBytes);

}  // namespace vt4::bundle
