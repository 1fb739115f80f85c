// Attributes and whole-file reads and writes.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/fault_hook.h"
#include "platform/files.h"
#include "platform/posix/fdio.h"
#include "platform/posix/image_copy.h"
#include "platform/posix/path_resolve.h"

namespace vt4::platform {

using posix::Fd;

PathKind GetPathKind(const std::wstring& path) {
    struct stat st;
    if (::stat(posix::ResolvePath(path).c_str(), &st) != 0) return PathKind::Missing;
    return S_ISDIR(st.st_mode) ? PathKind::Directory : PathKind::File;
}

bool ReadWholeFile(const std::wstring& path, Bytes& out) {
    Fd fd(posix::OpenRetry(posix::ResolvePath(path), O_RDONLY));
    if (!fd.valid()) return false;
    struct stat st;
    if (::fstat(fd.get(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
    if (st.st_size < 0 || static_cast<std::uint64_t>(st.st_size) > kMaxWholeFileBytes) return false;
    Bytes data(static_cast<std::size_t>(st.st_size));
    if (!posix::ReadFully(fd.get(), data.data(), data.size(), posix::kMiB)) return false;
    out = std::move(data);
    return true;
}

namespace {

// Creates or truncates `native` for writing, refusing read-only files as
// Windows does.
int CreateForWriting(const std::string& native) {
    if (posix::IsReadOnlyPath(native)) return -1;
    return posix::OpenRetry(native, O_WRONLY | O_CREAT | O_TRUNC, 0666);
}

}  // namespace

bool WriteWholeFile(const std::wstring& path, const void* data, std::size_t size) {
    const bool injected = fault::ShouldFail(path);
    const std::string native = posix::ResolvePath(path);
    Fd fd(CreateForWriting(native));
    posix::NoteNameChanged(native);
    if (!fd.valid()) return false;
    if (injected) {
        // A write that breaks off halfway: the truncated file stays behind.
        posix::WriteFully(fd.get(), data, size / 2, posix::kMiB);
        return false;
    }
    // Bytes of the program's own image (the movies) are copied by the kernel
    // from the executable file; anything else is written from memory.
    bool failed = false;
    if (!posix::CopyFromOwnImage(fd.get(), data, size, failed))
        failed = !posix::WriteFully(fd.get(), data, size, posix::kMiB);
    if (failed) return false;
    if (!posix::SyncFd(fd.get())) return false;
    return fd.Close();
}

// ---- InputFile -------------------------------------------------------------------

InputFile::~InputFile() { Close(); }

bool InputFile::Open(const std::wstring& path) {
    Close();
    Fd fd(posix::OpenRetry(posix::ResolvePath(path), O_RDONLY));
    struct stat st;
    if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
    handle_ = fd.release();
    return true;
}

bool InputFile::ReadExact(void* data, std::size_t size) {
    if (!IsOpen()) return false;
    return posix::ReadFully(static_cast<int>(handle_), data, size, 16 * posix::kMiB);
}

bool InputFile::Size(std::uint64_t& size) {
    struct stat st;
    if (!IsOpen() || ::fstat(static_cast<int>(handle_), &st) != 0 || st.st_size < 0) return false;
    size = static_cast<std::uint64_t>(st.st_size);
    return true;
}

void InputFile::Close() {
    if (!IsOpen()) return;
    ::close(static_cast<int>(handle_));
    handle_ = kInvalid;
}

// ---- OutputFile ------------------------------------------------------------------

OutputFile::~OutputFile() { Close(); }

bool OutputFile::Create(const std::wstring& path) {
    Close();
    if (fault::ShouldFail(path)) return false;
    const std::string native = posix::ResolvePath(path);
    const int fd = CreateForWriting(native);
    posix::NoteNameChanged(native);
    if (fd < 0) return false;
    handle_ = fd;
    return true;
}

bool OutputFile::Write(const void* data, std::size_t size) {
    if (handle_ == kInvalid) return false;
    return posix::WriteFully(static_cast<int>(handle_), data, size, 16 * posix::kMiB);
}

bool OutputFile::Flush() {
    if (handle_ == kInvalid) return false;
    return posix::SyncFd(static_cast<int>(handle_));
}

void OutputFile::Close() {
    if (handle_ == kInvalid) return;
    ::close(static_cast<int>(handle_));
    handle_ = kInvalid;
}

}  // namespace vt4::platform
