// SHA-256 through the CryptoAPI: known vectors, the 1 MiB read size, and
// files that other handles hold open.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/digests.h"
#include "platform/whole_files.h"
#include "tests/support/test_support.h"

namespace vt4 {
namespace {

using platform::Bytes;

std::string Hex(const unsigned char* data) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (int i = 0; i < 32; ++i) {
        out += digits[data[i] >> 4];
        out += digits[data[i] & 15];
    }
    return out;
}

std::string FileDigest(const std::wstring& path) {
    unsigned char raw[32];
    return platform::Sha256FileRaw(path, raw) ? Hex(raw) : "failed";
}

std::string MemoryDigest(const Bytes& bytes) {
    unsigned char raw[32];
    return platform::Sha256BytesRaw(bytes.data(), bytes.size(), raw) ? Hex(raw) : "failed";
}

Bytes Repeated(char c, std::size_t count) { return Bytes(count, static_cast<unsigned char>(c)); }

TEST(CryptoDigest, KnownVectorsFromMemoryAndFile) {
    const struct {
        const char* name;
        Bytes message;
        const char* digest;
    } cases[] = {
        {"empty", {}, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", {'a', 'b', 'c'}, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"448 bits",
         [] {
             const std::string s = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
             return Bytes(s.begin(), s.end());
         }(),
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"a million a", Repeated('a', 1000000), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
        // Exactly one read buffer: the file ends on a read of 0 bytes.
        {"1 MiB of a", Repeated('a', 1024 * 1024), "9bc1b2a288b26af7257a36277ae3816a7d4f16e89c1e7e77d0a5c48bad62b360"},
    };
    test::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MemoryDigest(c.message), c.digest);
        test::WriteBytes(dir / "message.bin", c.message);
        EXPECT_EQ(FileDigest(dir / "message.bin"), c.digest);
    }
}

TEST(CryptoDigest, NullPointerWithZeroLengthIsTheEmptyDigest) {
    unsigned char raw[32];
    ASSERT_TRUE(platform::Sha256BytesRaw(nullptr, 0, raw));
    EXPECT_EQ(Hex(raw), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

class OpenedElsewhere : public testing::Test {
protected:
    void SetUp() override { test::WriteBytes(path_, Repeated('a', 1000000)); }
    HANDLE Open(DWORD access, DWORD share) {
        other_ = CreateFileW(path_.c_str(), access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        return other_;
    }
    void TearDown() override {
        if (other_ != INVALID_HANDLE_VALUE) CloseHandle(other_);
    }

    test::TempDir dir_;
    std::wstring path_ = dir_ / "held.bin";
    HANDLE other_ = INVALID_HANDLE_VALUE;
};

TEST_F(OpenedElsewhere, WithoutReadSharingTheDigestFailsAndLeavesTheOutput) {
    ASSERT_NE(Open(GENERIC_READ, 0), INVALID_HANDLE_VALUE);
    unsigned char out[32];
    std::fill(std::begin(out), std::end(out), 0x5A);
    EXPECT_FALSE(platform::Sha256FileRaw(path_, out));
    EXPECT_TRUE(std::all_of(std::begin(out), std::end(out), [](unsigned char b) { return b == 0x5A; }));
}

TEST_F(OpenedElsewhere, OpenForWritingWithSharingStillDigests) {
    ASSERT_NE(Open(GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE), INVALID_HANDLE_VALUE);
    EXPECT_EQ(FileDigest(path_), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

TEST_F(OpenedElsewhere, TheWholeFileReaderSharesAlike) {
    Bytes read;
    ASSERT_NE(Open(GENERIC_WRITE, FILE_SHARE_READ), INVALID_HANDLE_VALUE);
    ASSERT_TRUE(platform::ReadWholeFile(path_, read));
    EXPECT_EQ(read.size(), 1000000u);
    CloseHandle(other_);
    ASSERT_NE(Open(GENERIC_READ, 0), INVALID_HANDLE_VALUE);
    Bytes untouched = {7};
    EXPECT_FALSE(platform::ReadWholeFile(path_, untouched));
    EXPECT_EQ(untouched, Bytes{7});
}

}  // namespace
}  // namespace vt4
