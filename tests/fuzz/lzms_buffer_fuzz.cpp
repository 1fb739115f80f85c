// The Compression API's LZMS buffer framing, with wimlib behind it: any
// buffer decodes or is refused without harm, and what the bundle tool frames
// decodes to the same bytes.
//   input: mode byte; mode even: 3-byte output size, then the buffer;
//          mode odd: the bytes to frame (block size chosen by the mode byte)
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "fuzz_support.h"
#include "platform/lzms.h"
#include "tools/bundle/entry_encoding.h"
#include "tools/bundle/wimlib_compressor.h"

using namespace vt4;

namespace {

platform::LzmsDecompressor* Decompressor() {
    static platform::LzmsDecompressor* const decompressor = platform::CreateLzmsDecompressor();
    VT4_FUZZ_REQUIRE(decompressor != nullptr);
    return decompressor;
}

void Decode(fuzz::FuzzInput& in) {
    // Up to 4 MiB out: enough for many blocks, little enough for many runs.
    const std::size_t outSize = in.Number(3) % (4u << 20);
    const std::string buffer = in.Rest();
    std::unique_ptr<unsigned char[]> out(new unsigned char[outSize + 1]);
    platform::LzmsDecompress(Decompressor(), buffer.data(), buffer.size(), out.get(), outSize);
}

void RoundTrip(fuzz::FuzzInput& in, std::uint8_t mode) {
    static const std::uint64_t kBlockSizes[] = {1, 7, 4096, 65536};
    const std::uint64_t blockBytes = kBlockSizes[(mode >> 1) & 3];
    static bundle::BlockCompressor compressors[4];
    bundle::BlockCompressor& compressor = compressors[(mode >> 1) & 3];
    if (!compressor) compressor = bundle::MakeWimlibCompressor(blockBytes);
    VT4_FUZZ_REQUIRE(static_cast<bool>(compressor));

    const std::string data = in.Rest();
    if (data.empty()) return;  // the framing holds at least one block
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
    const bundle::Bytes framed =
        bundle::EncodeLzmsBuffer(bytes, data.size(), blockBytes, (mode & 8) ? bundle::BlockCompressor() : compressor);
    std::vector<unsigned char> out(data.size());
    VT4_FUZZ_REQUIRE(platform::LzmsDecompress(Decompressor(), framed.data(), framed.size(), out.data(), out.size()));
    VT4_FUZZ_REQUIRE(std::memcmp(out.data(), bytes, data.size()) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzInput in(data, size);
    const std::uint8_t mode = in.Byte();
    if (mode & 1) RoundTrip(in, mode);
    else Decode(in);
    return 0;
}
