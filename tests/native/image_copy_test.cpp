// Large payload files are copied by the kernel from the executable file, with
// writeback started as they go. Where the kernel cannot copy between the two
// file systems the copy falls back to sendfile, then to reads into a small
// buffer; the file must hold exactly the source's bytes whichever way it went,
// and a failing disk must never pass for a file system without the call.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <string>

#include "core/payload.h"
#include "platform/directories.h"
#include "platform/locations.h"
#include "platform/posix/fdio.h"
#include "platform/posix/range_copy.h"
#include "platform/text.h"
#include "platform/whole_files.h"
#include "tests/support/test_support.h"

namespace vt4 {
namespace {

using platform::posix::CopyCalls;
using platform::posix::Fd;
using platform::posix::kMiB;
using platform::posix::kWritebackChunk;

// How one forced call behaves: it works, through the real call, for
// `worksFor` bytes, then fails with `error` (0: copies nothing and returns 0).
struct Way {
    std::size_t worksFor = SIZE_MAX;
    int error = 0;
};

struct Script {
    Way copyRange, sendFile, readAt;
};

Script gScript;
std::size_t gMoved[3];  // bytes each way moved: copy_file_range, sendfile, reads

// Runs `real` for at most what `way` still allows; -1 with `way.error` or 0
// once it is used up.
template <typename Real>
ssize_t Forced(Way& way, std::size_t& moved, std::size_t size, Real real) {
    const std::size_t left = way.worksFor - std::min(way.worksFor, moved);
    if (left == 0) {
        if (way.error == 0) return 0;
        errno = way.error;
        return -1;
    }
    const ssize_t n = real(std::min(size, left));
    if (n > 0) moved += static_cast<std::size_t>(n);
    return n;
}

const CopyCalls kForcedCalls{
    [](int in, off_t* at, int out, std::size_t size) {
        return Forced(gScript.copyRange, gMoved[0], size,
                      [&](std::size_t n) { return platform::posix::SystemCopyCalls().copyRange(in, at, out, n); });
    },
    [](int out, int in, off_t* at, std::size_t size) {
        return Forced(gScript.sendFile, gMoved[1], size,
                      [&](std::size_t n) { return platform::posix::SystemCopyCalls().sendFile(out, in, at, n); });
    },
    [](int in, void* data, std::size_t size, off_t at) {
        return Forced(gScript.readAt, gMoved[2], size,
                      [&](std::size_t n) { return platform::posix::SystemCopyCalls().readAt(in, data, n, at); });
    },
};

std::string Native(const std::wstring& path) { return platform::WideToUtf8(path); }

class RangeCopy : public testing::Test {
protected:
    // More than one writeback piece, not a whole number of pages, taken from
    // an offset that is not on a page boundary either.
    static constexpr std::size_t kSize = kWritebackChunk + 3 * kMiB + 777;
    static constexpr off_t kOffset = 4096 + 7;

    void SetUp() override {
        source_.resize(kOffset + kSize + 100);
        std::uint32_t x = 2463534242u;
        for (unsigned char& b : source_) {
            x ^= x << 13, x ^= x >> 17, x ^= x << 5;
            b = static_cast<unsigned char>(x);
        }
        test::WriteBytes(dir_ / "source.bin", source_);
        gMoved[0] = gMoved[1] = gMoved[2] = 0;
    }

    // Copies kSize bytes from kOffset into a new file; its bytes in `out`.
    bool Copy(const CopyCalls& calls, test::Bytes& out, std::size_t size = kSize) {
        Fd in(platform::posix::OpenRetry(Native(dir_ / "source.bin"), O_RDONLY));
        Fd target(platform::posix::OpenRetry(Native(dir_ / "target.bin"), O_WRONLY | O_CREAT | O_TRUNC, 0600));
        EXPECT_TRUE(in.valid() && target.valid());
        const bool copied = platform::posix::CopyRangeWithWriteback(in.get(), kOffset, target.get(), size, calls);
        target.Close();
        out = test::ReadBytes(dir_ / "target.bin");
        return copied;
    }

    test::Bytes Expected() const { return test::Bytes(source_.begin() + kOffset, source_.begin() + kOffset + kSize); }

    test::TempDir dir_;
    test::Bytes source_;
};

TEST_F(RangeCopy, EveryWayOfCopyingGivesTheSourceBytes) {
    constexpr std::size_t all = SIZE_MAX;
    const struct {
        const char* what;
        Script script;
        std::size_t moved[3];
    } cases[] = {
        {"the kernel copies everything", {{all, 0}, {0, EINVAL}, {0, EIO}}, {kSize, 0, 0}},
        {"another file system (EXDEV): sendfile", {{0, EXDEV}, {all, 0}, {0, EIO}}, {0, kSize, 0}},
        {"no copy_file_range, no sendfile: reads", {{0, ENOSYS}, {0, EINVAL}, {all, 0}}, {0, 0, kSize}},
        {"copy_file_range not supported: sendfile", {{0, EOPNOTSUPP}, {all, 0}, {0, EIO}}, {0, kSize, 0}},
        {"copy_file_range copies nothing: sendfile", {{0, 0}, {all, 0}, {0, EIO}}, {0, kSize, 0}},
        {"the kernel stops midway: sendfile goes on from there",
         {{3 * kMiB + 5, EXDEV}, {all, 0}, {0, EIO}},
         {3 * kMiB + 5, kSize - (3 * kMiB + 5), 0}},
        {"sendfile stops midway too: reads go on from there",
         {{kMiB, EXDEV}, {kWritebackChunk, EINVAL}, {all, 0}},
         {kMiB, kWritebackChunk, kSize - kMiB - kWritebackChunk}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        gScript = c.script;
        gMoved[0] = gMoved[1] = gMoved[2] = 0;
        test::Bytes out;
        ASSERT_TRUE(Copy(kForcedCalls, out));
        EXPECT_TRUE(out == Expected()) << "the copy differs from the source";
        EXPECT_EQ(gMoved[0], c.moved[0]);
        EXPECT_EQ(gMoved[1], c.moved[1]);
        EXPECT_EQ(gMoved[2], c.moved[2]);
    }
}

TEST_F(RangeCopy, AFailingDiskFailsTheCopyInsteadOfFallingBack) {
    const struct {
        const char* what;
        Script script;
    } cases[] = {
        {"I/O error in copy_file_range", {{kMiB, EIO}, {SIZE_MAX, 0}, {SIZE_MAX, 0}}},
        {"disk full in copy_file_range", {{kMiB, ENOSPC}, {SIZE_MAX, 0}, {SIZE_MAX, 0}}},
        {"disk full in sendfile", {{0, EXDEV}, {2 * kMiB, ENOSPC}, {SIZE_MAX, 0}}},
        {"read error", {{0, EXDEV}, {0, EINVAL}, {kMiB, EIO}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        gScript = c.script;
        gMoved[0] = gMoved[1] = gMoved[2] = 0;
        test::Bytes out;
        EXPECT_FALSE(Copy(kForcedCalls, out));
        EXPECT_LT(out.size(), kSize);
    }
}

TEST_F(RangeCopy, ASourceThatEndsEarlyFailsOnEveryWay) {
    const std::size_t tooMuch = source_.size() - kOffset + 1;
    test::Bytes out;
    EXPECT_FALSE(Copy(platform::posix::SystemCopyCalls(), out, tooMuch));
    for (const Script& script :
         {Script{{0, EXDEV}, {SIZE_MAX, 0}, {SIZE_MAX, 0}}, Script{{0, EXDEV}, {0, EINVAL}, {SIZE_MAX, 0}}}) {
        gScript = script;
        EXPECT_FALSE(Copy(kForcedCalls, out, tooMuch));
    }
}

// Whole payload files through the backend's writer: beside the program, where
// the kernel copies from the executable file, and on a memory file system,
// where it refuses to (EXDEV) and the fallback copies instead.
TEST(ImageCopy, PayloadWrittenAnywhereHasTheResourceBytes) {
    std::vector<std::wstring> folders{platform::ModuleDirectory() + L"/image-copy-test"};
    struct stat program, shm;
    if (::stat(Native(platform::ModuleDirectory()).c_str(), &program) == 0 && ::stat("/dev/shm", &shm) == 0 &&
        program.st_dev != shm.st_dev && ::access("/dev/shm", W_OK) == 0)
        folders.push_back(L"/dev/shm/vt4-image-copy-" + std::to_wstring(::getpid()));
    for (const std::wstring& folder : folders) {
        platform::MakeDirectory(folder);
        for (int id : {1000, static_cast<int>(PayloadDinput)}) {
            SCOPED_TRACE(Native(folder) + " " + std::to_string(id));
            const unsigned char* data = nullptr;
            std::size_t size = 0;
            ASSERT_TRUE(PayloadView(id, data, size));
            const std::wstring target = folder + L"/out.bin";
            ASSERT_TRUE(platform::WriteWholeFile(target, data, size));
            EXPECT_EQ(test::ReadBytes(target), test::Bytes(data, data + size));
            // A part of a resource, starting inside it, copies just as well.
            ASSERT_TRUE(platform::WriteWholeFile(target, data + 7, size / 3));
            EXPECT_EQ(test::ReadBytes(target), test::Bytes(data + 7, data + 7 + size / 3));
            platform::RemoveFile(target);
        }
        platform::RemoveEmptyDirectory(folder);
    }
}

}  // namespace
}  // namespace vt4
