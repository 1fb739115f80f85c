// Append-only files: each append is written and flushed before it returns.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/append_only_file.h"
#include "platform/common/backend.h"
#include "platform/posix/fdio.h"
#include "platform/posix/path_resolve.h"

namespace vt4::platform {

using posix::Fd;

bool Backend::CreateAppendOnlyFile(AppendOnlyFile& file, const std::wstring& path) {
    const std::string native = posix::ResolvePath(path);
    Fd fd(posix::OpenRetry(native, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0666));
    posix::NoteNameChanged(native);
    // The name must outlast a crash as surely as what is appended to it.
    if (!fd.valid() || !posix::SyncFd(fd.get()) || !posix::SyncFolderOf(native)) return false;
    file.handle_ = fd.release();
    file.path_ = path;
    return true;
}

bool Backend::ReopenAppendOnlyFile(AppendOnlyFile& file, const std::wstring& path, std::uint64_t keepBytes) {
    Fd fd(posix::OpenRetry(posix::ResolvePath(path), O_WRONLY | O_NOFOLLOW));
    struct stat st;
    if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if (static_cast<std::uint64_t>(st.st_size) != keepBytes &&
        (::ftruncate(fd.get(), static_cast<off_t>(keepBytes)) != 0 || !posix::SyncFd(fd.get())))
        return false;
    if (::lseek(fd.get(), 0, SEEK_END) < 0) return false;
    file.handle_ = fd.release();
    file.path_ = path;
    return true;
}

bool Backend::AppendToFile(AppendOnlyFile& file, const void* data, std::size_t size) {
    if (!file.IsOpen()) return false;
    const int fd = static_cast<int>(file.handle_);
    return posix::WriteFully(fd, data, size, posix::kMiB) && ::fdatasync(fd) == 0;
}

void Backend::CloseAppendOnlyFile(AppendOnlyFile& file) {
    if (!file.IsOpen()) return;
    ::close(static_cast<int>(file.handle_));
    file.handle_ = AppendOnlyFile::kInvalid;
}

}  // namespace vt4::platform
