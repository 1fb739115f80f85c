// The folder lock: an advisory lock (flock) on the lock file. Released by the
// kernel when the process ends, so a file left behind by a killed run is only
// a name.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/locks.h"
#include "platform/posix/fdio.h"
#include "platform/posix/path_resolve.h"

namespace vt4::platform {

using posix::Fd;

FolderLock::~FolderLock() { Release(); }

LockResult FolderLock::Acquire(const std::wstring& path) {
    Release();
    const std::string native = posix::ResolvePath(path);
    for (;;) {
        Fd fd(posix::OpenRetry(native, O_RDWR | O_CREAT | O_NOFOLLOW, 0644));
        if (!fd.valid()) return LockResult::Failed;
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
            return errno == EWOULDBLOCK ? LockResult::Busy : LockResult::Failed;
        // The holder before us removes the file as it lets go; a lock on that
        // removed file guards nothing, so the name must still be this file.
        struct stat held, named;
        if (::fstat(fd.get(), &held) != 0) return LockResult::Failed;
        if (::lstat(native.c_str(), &named) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino) {
            handle_ = fd.release();
            path_ = path;
            return LockResult::Locked;
        }
    }
}

void FolderLock::Release() {
    if (handle_ == kInvalid) return;
    // Removed while still locked, so no one can lock the name in between.
    ::unlink(posix::ResolvePath(path_).c_str());
    ::close(static_cast<int>(handle_));
    handle_ = kInvalid;
    path_.clear();
}

}  // namespace vt4::platform
