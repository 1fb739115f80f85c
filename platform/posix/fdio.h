// File-descriptor helpers the POSIX backend shares.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <string>

namespace vt4::platform::posix {

inline constexpr std::size_t kMiB = 1024 * 1024;

// Owns one descriptor and closes it when it goes.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() { Close(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    Fd& operator=(Fd&& other) noexcept {
        if (this != &other) {
            Close();
            fd_ = other.release();
        }
        return *this;
    }
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // Closes the descriptor; false when close reports an error.
    bool Close();
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_ = -1;
};

// open(2), repeated when a signal interrupts it; always adds O_CLOEXEC.
int OpenRetry(const std::string& native, int flags, mode_t mode = 0);

// Opens `native` for reading only when it is a regular file: a FIFO or a
// device under a file's name (a bundle part, a launcher's list) would make
// open or read wait for ever. Examined before the open, opened without
// blocking, examined again on the descriptor, then switched back to blocking
// reads. -1 (errno EINVAL for a file of another kind) otherwise.
int OpenRegularFile(const std::string& native);

// Reads exactly `size` bytes in chunks of at most `chunk`. False on a failed
// read or when a read returns 0 bytes first.
bool ReadFully(int fd, void* data, std::size_t size, std::size_t chunk);
// Reads up to `size` bytes once (repeated on EINTR); -1 on failure.
long ReadSome(int fd, void* data, std::size_t size);
// Writes all `size` bytes in chunks of at most `chunk`. False on a failed write
// or on a write of 0 bytes.
bool WriteFully(int fd, const void* data, std::size_t size, std::size_t chunk);

// fsync(2); a descriptor that cannot be synchronised at all (EINVAL, ENOTSUP:
// pipes, some special file systems) counts as done.
bool SyncFd(int fd);

// Flushes the folder that holds `native` to the disk (its entries, after a
// rename or a new name).
bool SyncFolderOf(const std::string& native);

// Creates or truncates `native` for writing, refusing read-only files as
// Windows does; -1 when it cannot.
int CreateForWriting(const std::string& native);

// A file that Windows would call read-only: not a directory and without the
// owner's write bit. Checked by hand because root may write anything.
bool IsReadOnlyFile(const struct stat& st);
// `native` exists and is such a file.
bool IsReadOnlyPath(const std::string& native);

// Gives the open file `fd` the permission bits of `model` and, where the
// caller may (root, or a group of its own), the owner and group, so that a
// file written in place of another is that file again. Only the bits can
// fail it: the file stays the caller's where the owner cannot change.
bool TakeModeAndOwner(int fd, const struct stat& model);
// The same for the regular file `native`, which must not be a link.
bool TakeModeAndOwner(const std::string& native, const struct stat& model);

}  // namespace vt4::platform::posix
