#include "platform/posix/fdio.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/path_resolve.h"

namespace vt4::platform::posix {

bool Fd::Close() {
    if (fd_ < 0) return true;
    const int rc = ::close(fd_);
    fd_ = -1;
    return rc == 0;
}

int OpenRetry(const std::string& native, int flags, mode_t mode) {
    int fd;
    do {
        fd = ::open(native.c_str(), flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

int OpenRegularFile(const std::string& native) {
    struct stat st;
    if (::stat(native.c_str(), &st) != 0) return -1;
    if (!S_ISREG(st.st_mode)) {
        errno = EINVAL;
        return -1;
    }
    Fd fd(OpenRetry(native, O_RDONLY | O_NONBLOCK));
    if (!fd.valid()) return -1;
    // Swapped for something else between the two looks.
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        errno = EINVAL;
        return -1;
    }
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) return -1;
    return fd.release();
}

long ReadSome(int fd, void* data, std::size_t size) {
    ssize_t n;
    do {
        n = ::read(fd, data, size);
    } while (n < 0 && errno == EINTR);
    return static_cast<long>(n);
}

bool ReadFully(int fd, void* data, std::size_t size, std::size_t chunk) {
    auto* p = static_cast<unsigned char*>(data);
    while (size > 0) {
        const long n = ReadSome(fd, p, size < chunk ? size : chunk);
        if (n <= 0) return false;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool WriteFully(int fd, const void* data, std::size_t size, std::size_t chunk) {
    const auto* p = static_cast<const unsigned char*>(data);
    while (size > 0) {
        ssize_t n;
        do {
            n = ::write(fd, p, size < chunk ? size : chunk);
        } while (n < 0 && errno == EINTR);
        if (n <= 0) return false;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool SyncFd(int fd) {
    if (::fsync(fd) == 0) return true;
    return errno == EINVAL || errno == ENOTSUP;
}

bool SyncFolderOf(const std::string& native) {
    Fd dir(OpenRetry(ParentFolder(native), O_RDONLY | O_DIRECTORY));
    if (!dir.valid()) return false;
    const bool synced = SyncFd(dir.get());
    return dir.Close() && synced;
}

int CreateForWriting(const std::string& native) {
    if (IsReadOnlyPath(native)) return -1;
    return OpenRetry(native, O_WRONLY | O_CREAT | O_TRUNC, 0666);
}

bool IsReadOnlyFile(const struct stat& st) { return !S_ISDIR(st.st_mode) && (st.st_mode & S_IWUSR) == 0; }

bool IsReadOnlyPath(const std::string& native) {
    struct stat st;
    return ::stat(native.c_str(), &st) == 0 && IsReadOnlyFile(st);
}

bool TakeModeAndOwner(int fd, const struct stat& model) {
    struct stat st;
    if (::fstat(fd, &st) != 0) return false;
    // The owner first: a change of owner clears the set-id bits.
    if ((st.st_uid != model.st_uid || st.st_gid != model.st_gid) && ::fchown(fd, model.st_uid, model.st_gid) != 0 &&
        st.st_gid != model.st_gid)
        (void)!::fchown(fd, static_cast<uid_t>(-1), model.st_gid);
    return ::fchmod(fd, model.st_mode & 07777) == 0;
}

bool TakeModeAndOwner(const std::string& native, const struct stat& model) {
    struct stat st;
    if (::lstat(native.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if ((st.st_uid != model.st_uid || st.st_gid != model.st_gid) &&
        ::lchown(native.c_str(), model.st_uid, model.st_gid) != 0 && st.st_gid != model.st_gid)
        (void)!::lchown(native.c_str(), static_cast<uid_t>(-1), model.st_gid);
    return ::chmod(native.c_str(), model.st_mode & 07777) == 0;
}

}  // namespace vt4::platform::posix
