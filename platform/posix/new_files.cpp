// The backend of new files: created exclusively, never through a link.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/common/backend.h"
#include "platform/new_files.h"
#include "platform/posix/fdio.h"
#include "platform/posix/path_resolve.h"
#include "platform/posix/range_copy.h"

namespace vt4::platform {

using posix::Fd;

namespace {

// Frees `native` for a new file: a leftover file or link goes (unlink never
// follows a link); a read-only file stays, as Windows would not delete it.
bool RemoveLeftover(const std::string& native) {
    struct stat st;
    if (::lstat(native.c_str(), &st) != 0) return errno == ENOENT;
    if (S_ISDIR(st.st_mode) || (!S_ISLNK(st.st_mode) && posix::IsReadOnlyFile(st))) return false;
    return ::unlink(native.c_str()) == 0 || errno == ENOENT;
}

}  // namespace

bool Backend::CreateNewFile(NewFile& file, const std::wstring& path) {
    const std::string native = posix::ResolvePath(path);
    if (!RemoveLeftover(native)) return false;
    // O_EXCL fails on any name that exists again by now, a link included.
    const int fd = posix::OpenRetry(native, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
    posix::NoteNameChanged(native);
    if (fd < 0) return false;
    file.handle_ = fd;
    return true;
}

bool Backend::WriteNewFile(NewFile& file, const void* data, std::size_t size) {
    if (!file.IsOpen()) return false;
    return posix::WriteFileContents(static_cast<int>(file.handle_), data, size);
}

bool Backend::FlushNewFile(NewFile& file) {
    if (!file.IsOpen()) return false;
    return posix::SyncFd(static_cast<int>(file.handle_));
}

bool Backend::CloseNewFile(NewFile& file) {
    if (!file.IsOpen()) return true;
    Fd fd(static_cast<int>(file.handle_));
    file.handle_ = NewFile::kInvalid;
    return fd.Close();
}

}  // namespace vt4::platform
