// The program's own reading of the Compression API's LZMS buffer framing.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "platform/common/lzms_buffer.h"
#include "platform/lzms.h"
#include "tests/support/bundle_support.h"
#include "tools/bundle/wimlib_compressor.h"

namespace vt4 {
namespace {

using bundle::Bytes;

class Lzms : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(platform::LzmsAvailable());
        decompressor_ = platform::CreateLzmsDecompressor();
        ASSERT_NE(decompressor_, nullptr);
    }
    void TearDown() override { platform::CloseLzmsDecompressor(decompressor_); }

    bool Decode(const Bytes& buffer, std::size_t size, Bytes& out) {
        out.assign(size, 0);
        return platform::LzmsDecompress(decompressor_, buffer.data(), buffer.size(), out.data(), size);
    }

    platform::LzmsDecompressor* decompressor_ = nullptr;
};

TEST_F(Lzms, RoundTripsCompressedStoredAndMixedBlocks) {
    const Bytes content = test::TextureBytes(9, 300000);
    Bytes random(5000);
    for (std::size_t i = 0; i < random.size(); ++i) random[i] = static_cast<unsigned char>((i * 2654435761u) >> 13);
    Bytes mixed = content;
    mixed.insert(mixed.end(), random.begin(), random.end());

    struct Case {
        const char* name;
        const Bytes* data;
        std::uint64_t blockBytes;
        bool compress;
    };
    for (const Case& c :
         {Case{"one block", &content, bundle::DefaultBlockBytes, true},
          Case{"many blocks, short last", &content, 65536, true}, Case{"stored blocks", &content, 100000, false},
          Case{"a block that does not shrink", &mixed, 4096, true}, Case{"one-byte blocks", &random, 1, true}}) {
        SCOPED_TRACE(c.name);
        const Bytes buffer = bundle::EncodeLzmsBuffer(
            c.data->data(), c.data->size(), c.blockBytes,
            c.compress ? bundle::MakeWimlibCompressor(c.blockBytes) : bundle::BlockCompressor());
        if (c.compress && c.data == &content) {
            EXPECT_LT(buffer.size(), content.size() * 3 / 4);
        }
        Bytes out;
        ASSERT_TRUE(Decode(buffer, c.data->size(), out));
        EXPECT_TRUE(out == *c.data);
    }
    Bytes out;
    EXPECT_TRUE(Decode(bundle::EncodeLzmsBuffer(nullptr, 0, 4096, {}), 0, out));
}

TEST_F(Lzms, HeaderCarriesTheCheckByteOfItsOtherBytes) {
    const Bytes buffer = bundle::EncodeLzmsBuffer(reinterpret_cast<const unsigned char*>("abc"), 3, 4096, {});
    // CRC-32 of the 23 other header bytes, low byte (known value for this header).
    Bytes other(buffer.begin(), buffer.begin() + 24);
    other.erase(other.begin() + 6);
    std::uint32_t crc = 0xFFFFFFFF;
    for (unsigned char byte : other) {
        crc ^= byte;
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    EXPECT_EQ(buffer[6], static_cast<unsigned char>(~crc & 0xFF));
    EXPECT_EQ(buffer[0], 0x0A);
    EXPECT_EQ(buffer[3], 0xC0);
    EXPECT_EQ(buffer[4], 24);
    EXPECT_EQ(buffer[7], 5);
}

TEST_F(Lzms, DamagedBuffersAreRefused) {
    const Bytes content = test::TextureBytes(3, 200000);
    const Bytes good =
        bundle::EncodeLzmsBuffer(content.data(), content.size(), 65536, bundle::MakeWimlibCompressor(65536));
    Bytes out;
    ASSERT_TRUE(Decode(good, content.size(), out));

    struct Case {
        const char* name;
        std::function<void(Bytes&)> damage;
        std::size_t size;
    };
    const std::size_t n = content.size();
    const std::vector<Case> cases = {
        {"signature", [](Bytes& b) { b[0] ^= 1; }, n},
        {"header size", [](Bytes& b) { b[4] = 32; }, n},
        {"algorithm", [](Bytes& b) { b[7] = 4; }, n},
        {"block size 0", [](Bytes& b) { std::memset(b.data() + 16, 0, 8); }, n},
        {"block size above 64 MiB",
         [](Bytes& b) {
             b[19] = 0x04;
             b[16] = 1;
         },
         n},
        {"one byte fewer wanted", [](Bytes&) {}, n - 1},
        {"one byte more wanted", [](Bytes&) {}, n + 1},
        {"truncated block", [](Bytes& b) { b.pop_back(); }, n},
        {"bytes left over", [](Bytes& b) { b.push_back(0); }, n},
        {"corrupt LZMS data",
         [](Bytes& b) {
             for (std::size_t i = 40; i < 400; ++i) b[i] ^= 0x5a;
         },
         n},
        {"shorter than a header", [](Bytes& b) { b.resize(20); }, n},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes damaged = good;
        c.damage(damaged);
        Bytes result;
        const bool ok = Decode(damaged, c.size, result);
        if (std::string(c.name) == "corrupt LZMS data") {
            EXPECT_TRUE(!ok || result != content);  // the entry's digest catches what decodes anyway
        } else {
            EXPECT_FALSE(ok);
        }
    }
    // The check byte is not tested when reading.
    Bytes otherCheck = good;
    otherCheck[6] ^= 0xFF;
    EXPECT_TRUE(Decode(otherCheck, n, out));
}

// LZMS data takes at least 4 bytes, so a compressor stores a block of one or
// two bytes as is; wimlib's decoder, asked for so few bytes, reads outside its
// tables. Such a block that claims to be LZMS is damaged.
TEST_F(Lzms, BlocksTooSmallForLzmsDataAreRefused) {
    for (const std::size_t last : {1u, 2u}) {
        SCOPED_TRACE(last);
        const std::size_t total = 8 + last;
        Bytes buffer(platform::lzms_buffer::kHeaderBytes);
        platform::lzms_buffer::Header header;
        header.totalBytes = total;
        header.blockBytes = 4;
        platform::lzms_buffer::WriteHeader(header, 0, buffer.data());
        auto block = [&](const char* bytes, std::uint32_t size) {
            for (int i = 0; i < 4; ++i) buffer.push_back(static_cast<unsigned char>(size >> (8 * i)));
            buffer.insert(buffer.end(), bytes, bytes + size);
        };
        block("abcd", 4);
        block("efgh", 4);
        block("ijkl", 4);  // four stored bytes for a block that makes `last`
        Bytes out;
        EXPECT_FALSE(Decode(buffer, total, out));
    }
}

}  // namespace
}  // namespace vt4
