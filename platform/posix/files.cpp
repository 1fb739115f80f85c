// Attributes and whole-file reads and writes.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>

#include "platform/common/backend.h"
#include "platform/append_only_file.h"
#include "platform/new_files.h"
#include "platform/streams.h"
#include "platform/whole_files.h"
#include "platform/posix/fdio.h"
#include "platform/posix/image_copy.h"
#include "platform/posix/path_resolve.h"
#include "platform/posix/range_copy.h"

namespace vt4::platform {

using posix::Fd;

PathKind GetPathKind(const std::wstring& path) {
    struct stat st;
    if (::stat(posix::ResolvePath(path).c_str(), &st) != 0) return PathKind::Missing;
    return S_ISDIR(st.st_mode) ? PathKind::Directory : PathKind::File;
}

bool ReadWholeFile(const std::wstring& path, Bytes& out, std::uint64_t maxBytes) {
    Fd fd(posix::OpenRegularFile(posix::ResolvePath(path)));
    if (!fd.valid()) return false;
    struct stat st;
    if (::fstat(fd.get(), &st) != 0) return false;
    if (maxBytes > kMaxWholeFileBytes) maxBytes = kMaxWholeFileBytes;
    if (st.st_size < 0 || static_cast<std::uint64_t>(st.st_size) > maxBytes) return false;
    Bytes data;
    try {
        data.resize(static_cast<std::size_t>(st.st_size));
    } catch (const std::bad_alloc&) {
        return false;  // no room for the whole file: a failed read, not a failed run
    }
    if (!posix::ReadFully(fd.get(), data.data(), data.size(), posix::kMiB)) return false;
    out = std::move(data);
    return true;
}

bool FileSizeOf(const std::wstring& path, std::uint64_t& size) {
    struct stat st;
    if (::stat(posix::ResolvePath(path).c_str(), &st) != 0 || S_ISDIR(st.st_mode) || st.st_size < 0) return false;
    size = static_cast<std::uint64_t>(st.st_size);
    return true;
}

bool IsLink(const std::wstring& path) {
    struct stat st;
    return ::lstat(posix::ResolvePath(path).c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

namespace {

// Creates or truncates `native` for writing, refusing read-only files as
// Windows does.
int CreateForWriting(const std::string& native) {
    if (posix::IsReadOnlyPath(native)) return -1;
    return posix::OpenRetry(native, O_WRONLY | O_CREAT | O_TRUNC, 0666);
}

// Bytes of the program's own image (the movies) are copied by the kernel from
// the executable file, never read through the mapping, so that memory stays
// flat whatever file system the target is on; anything else is written from
// memory. Either way writing back to the disk overlaps the copy.
bool WriteContents(int fd, const void* data, std::size_t size) {
    off_t offset = 0;
    if (posix::FindInOwnImage(data, size, offset)) {
        Fd image(posix::OpenOwnImage());
        if (image.valid()) return posix::CopyRangeWithWriteback(image.get(), offset, fd, size);
    }
    return posix::WriteWithWriteback(fd, data, size);
}

// Fills the file `fd` with `size` bytes and flushes it.
bool WriteAndSync(Fd& fd, const void* data, std::size_t size) {
    if (!WriteContents(fd.get(), data, size)) return false;
    if (!posix::SyncFd(fd.get())) return false;
    return fd.Close();
}

// Frees `native` for a new file: a leftover file or link goes (unlink never
// follows a link); a read-only file stays, as Windows would not delete it.
bool RemoveLeftover(const std::string& native) {
    struct stat st;
    if (::lstat(native.c_str(), &st) != 0) return errno == ENOENT;
    if (S_ISDIR(st.st_mode) || (!S_ISLNK(st.st_mode) && posix::IsReadOnlyFile(st))) return false;
    return ::unlink(native.c_str()) == 0 || errno == ENOENT;
}

}  // namespace

bool Backend::WriteWholeFile(const std::wstring& path, const void* data, std::size_t size) {
    const std::string native = posix::ResolvePath(path);
    Fd fd(CreateForWriting(native));
    posix::NoteNameChanged(native);
    if (!fd.valid()) return false;
    return WriteAndSync(fd, data, size);
}

// ---- NewFile ---------------------------------------------------------------------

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
    return WriteContents(static_cast<int>(file.handle_), data, size);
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

// ---- InputFile -------------------------------------------------------------------

InputFile::~InputFile() { Close(); }

bool InputFile::Open(const std::wstring& path) {
    Close();
    Fd fd(posix::OpenRegularFile(posix::ResolvePath(path)));
    if (!fd.valid()) return false;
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

bool Backend::CreateOutputFile(OutputFile& file, const std::wstring& path) {
    const std::string native = posix::ResolvePath(path);
    const int fd = CreateForWriting(native);
    posix::NoteNameChanged(native);
    if (fd < 0) return false;
    file.handle_ = fd;
    return true;
}

bool Backend::WriteOutputFile(OutputFile& file, const void* data, std::size_t size) {
    if (file.handle_ == OutputFile::kInvalid) return false;
    return posix::WriteFully(static_cast<int>(file.handle_), data, size, 16 * posix::kMiB);
}

bool Backend::FlushOutputFile(OutputFile& file) {
    if (file.handle_ == OutputFile::kInvalid) return false;
    return posix::SyncFd(static_cast<int>(file.handle_));
}

void Backend::CloseOutputFile(OutputFile& file) {
    if (file.handle_ == OutputFile::kInvalid) return;
    ::close(static_cast<int>(file.handle_));
    file.handle_ = OutputFile::kInvalid;
}

// ---- AppendOnlyFile --------------------------------------------------------------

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
