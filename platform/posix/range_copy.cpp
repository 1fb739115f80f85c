#include "platform/posix/range_copy.h"

#include <fcntl.h>
#include <sys/sendfile.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "platform/posix/image_copy.h"

namespace vt4::platform::posix {
namespace {

ssize_t SystemCopyRange(int in, off_t* inOffset, int out, std::size_t size) {
    loff_t from = *inOffset;
    const ssize_t n = ::copy_file_range(in, &from, out, nullptr, size, 0);
    *inOffset = static_cast<off_t>(from);
    return n;
}

ssize_t SystemSendFile(int out, int in, off_t* inOffset, std::size_t size) {
    return ::sendfile(out, in, inOffset, size);
}

ssize_t SystemReadAt(int in, void* data, std::size_t size, off_t offset) { return ::pread(in, data, size, offset); }

// The ways of copying, best first.
enum class Method { KernelCopy, SendFile, ReadWrite };

// Errors that say the call cannot copy between these two files (another file
// system, a file system or kernel without it), as opposed to a failing disk.
bool CannotCopyThisWay(int error) {
    return error == EXDEV || error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == ENOTSUP;
}

// Starts writing `size` bytes at `done` past `start` back to the disk without
// waiting for it. Only a head start: the fsync that follows the copy reports
// any failure of it. A `start` below 0 (no file position) starts nothing.
void StartWriteback(int out, off_t start, std::size_t done, std::size_t size) {
    if (start < 0) return;
    ::sync_file_range(out, start + static_cast<off_t>(done), static_cast<off_t>(size), SYNC_FILE_RANGE_WRITE);
}

// One read into `buffer` and its write to `out`; the bytes moved, 0 when `in`
// has ended, -1 on failure.
ssize_t ReadThenWrite(const CopyCalls& calls, int in, off_t at, int out, std::size_t size, unsigned char* buffer) {
    ssize_t n;
    do {
        n = calls.readAt(in, buffer, std::min(size, kMiB), at);
    } while (n < 0 && errno == EINTR);
    if (n <= 0) return n;
    return WriteFully(out, buffer, static_cast<std::size_t>(n), kMiB) ? n : -1;
}

}  // namespace

const CopyCalls& SystemCopyCalls() {
    static const CopyCalls calls{SystemCopyRange, SystemSendFile, SystemReadAt};
    return calls;
}

bool CopyRangeWithWriteback(int in, off_t offset, int out, std::size_t size, const CopyCalls& calls) {
    const off_t start = ::lseek(out, 0, SEEK_CUR);
    Method method = Method::KernelCopy;
    std::unique_ptr<unsigned char[]> buffer;  // for the last fallback only
    for (std::size_t done = 0; done < size;) {
        const std::size_t piece = std::min(size - done, kWritebackChunk);
        std::size_t copied = 0;
        while (copied < piece) {
            off_t at = offset + static_cast<off_t>(done + copied);
            const std::size_t want = piece - copied;
            ssize_t n;
            if (method == Method::KernelCopy) {
                n = calls.copyRange(in, &at, out, want);
            } else if (method == Method::SendFile) {
                n = calls.sendFile(out, in, &at, want);
            } else {
                if (!buffer) buffer.reset(new unsigned char[kMiB]);
                n = ReadThenWrite(calls, in, at, out, want, buffer.get());
            }
            if (n > 0) {
                copied += static_cast<std::size_t>(n);
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            // A call that copies nothing, or cannot copy between these files,
            // hands the rest to the next way; the reads end it when `in` has
            // really ended.
            if (method != Method::ReadWrite && (n == 0 || CannotCopyThisWay(errno))) {
                method = method == Method::KernelCopy ? Method::SendFile : Method::ReadWrite;
                continue;
            }
            return false;
        }
        StartWriteback(out, start, done, piece);
        done += piece;
    }
    return true;
}

bool WriteWithWriteback(int out, const void* data, std::size_t size) {
    const off_t start = ::lseek(out, 0, SEEK_CUR);
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t done = 0; done < size;) {
        const std::size_t piece = std::min(size - done, kWritebackChunk);
        if (!WriteFully(out, bytes + done, piece, kMiB)) return false;
        StartWriteback(out, start, done, piece);
        done += piece;
    }
    return true;
}

bool WriteFileContents(int out, const void* data, std::size_t size) {
    off_t offset = 0;
    if (FindInOwnImage(data, size, offset)) {
        Fd image(OpenOwnImage());
        if (image.valid()) return CopyRangeWithWriteback(image.get(), offset, out, size);
    }
    return WriteWithWriteback(out, data, size);
}

}  // namespace vt4::platform::posix
