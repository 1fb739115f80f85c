// What a path names, whole-file reads and writes, and copies, moves and
// removals.
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <new>

#include "platform/common/backend.h"
#include "platform/whole_files.h"
#include "platform/posix/fdio.h"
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

bool CopyContents(int from, int to) {
    const std::unique_ptr<unsigned char[]> buffer(new unsigned char[posix::kMiB]);
    for (;;) {
        const long n = posix::ReadSome(from, buffer.get(), posix::kMiB);
        if (n < 0) return false;
        if (n == 0) return true;
        if (!posix::WriteFully(to, buffer.get(), static_cast<std::size_t>(n), posix::kMiB)) return false;
    }
}

// Fills the open, empty file `to` from `from` and gives it the source's
// permission bits (CopyFileW carries the read-only attribute along) and, where
// allowed, its owner: a backup made by root and copied back stays the user's
// file. The file `native` that `to` was created as is removed when this fails
// or throws.
bool FillCopy(int from, const struct stat& source, Fd& to, const std::string& native) {
    bool filled = false;
    try {
        filled = CopyContents(from, to.get()) && posix::TakeModeAndOwner(to.get(), source) && posix::SyncFd(to.get()) &&
                 to.Close();
    } catch (...) {
        ::unlink(native.c_str());
        throw;
    }
    if (!filled) ::unlink(native.c_str());
    return filled;
}

// Flushes a file that has just been moved to `native`, and its folder. The
// folder goes first: its flush commits the move, which also changed the file's
// own metadata, so that on journalling file systems the file's flush then
// finds nothing left to commit instead of committing once more.
bool SyncMoved(const std::string& native) {
    struct stat st;
    if (::lstat(native.c_str(), &st) != 0) return false;
    if (!posix::SyncFolderOf(native)) return false;
    if (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) {
        Fd fd(posix::OpenRetry(native, O_RDONLY));
        // A file the caller may not open at all can only be flushed with its folder.
        if (!fd.valid() && errno != EACCES) return false;
        if (fd.valid() && (!posix::SyncFd(fd.get()) || !fd.Close())) return false;
    }
    return true;
}

// rename(2) that never replaces: renameat2 with RENAME_NOREPLACE, or where the
// file system lacks it, a hard link and an unlink.
bool RenameNoReplace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return false;
    struct stat st;
    if (::lstat(from.c_str(), &st) != 0) return false;
    if (S_ISDIR(st.st_mode)) {
        // Folders cannot be linked; this leaves a short window, as on such file
        // systems nothing better exists.
        if (::lstat(to.c_str(), &st) == 0) return false;
        return ::rename(from.c_str(), to.c_str()) == 0;
    }
    if (::link(from.c_str(), to.c_str()) != 0) return false;
    if (::unlink(from.c_str()) != 0) {
        ::unlink(to.c_str());
        return false;
    }
    return true;
}

// Fills the file `fd` with `size` bytes and flushes it.
bool WriteAndSync(Fd& fd, const void* data, std::size_t size) {
    if (!posix::WriteFileContents(fd.get(), data, size)) return false;
    if (!posix::SyncFd(fd.get())) return false;
    return fd.Close();
}

}  // namespace

bool Backend::WriteWholeFile(const std::wstring& path, const void* data, std::size_t size) {
    const std::string native = posix::ResolvePath(path);
    Fd fd(posix::CreateForWriting(native));
    posix::NoteNameChanged(native);
    if (!fd.valid()) return false;
    return WriteAndSync(fd, data, size);
}

bool Backend::CopyFileTo(const std::wstring& from, const std::wstring& to, bool overwrite) {
    Fd source(posix::OpenRegularFile(posix::ResolvePath(from)));
    struct stat sourceStat;
    if (!source.valid() || ::fstat(source.get(), &sourceStat) != 0) return false;

    const std::string target = posix::ResolvePath(to);
    if (!overwrite) {
        Fd out(posix::OpenRetry(target, O_WRONLY | O_CREAT | O_EXCL, 0600));
        if (!out.valid()) return false;
        const bool copied = FillCopy(source.get(), sourceStat, out, target);
        posix::NoteNameChanged(target);
        return copied;
    }

    struct stat targetStat;
    if (::stat(target.c_str(), &targetStat) == 0 && (S_ISDIR(targetStat.st_mode) || posix::IsReadOnlyFile(targetStat)))
        return false;
    // The copy is made under a temporary name beside the target and renamed
    // over it, so the target is never seen half-written.
    std::string temp = posix::ParentFolder(target) + "/.vt4copy-XXXXXX";
    // mkostemp creates the name exclusively, so nothing planted is followed.
    Fd out(::mkostemp(temp.data(), O_CLOEXEC | O_NOFOLLOW));
    if (!out.valid()) return false;
    if (!FillCopy(source.get(), sourceStat, out, temp)) return false;
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    posix::NoteNameChanged(target);
    return posix::SyncFolderOf(target);
}

bool Backend::MoveFileTo(const std::wstring& from, const std::wstring& to, bool replace) {
    const std::string source = posix::ResolvePath(from);
    const std::string target = posix::ResolvePath(to);
    struct stat sourceStat;
    if (::lstat(source.c_str(), &sourceStat) != 0) return false;

    if (!replace) {
        if (!RenameNoReplace(source, target)) return false;
        posix::NoteNameChanged(source);
        posix::NoteNameChanged(target);
        return SyncMoved(target);
    }
    struct stat targetStat;
    if (::stat(target.c_str(), &targetStat) == 0) {
        // Windows never replaces a folder or a read-only file this way.
        if (S_ISDIR(targetStat.st_mode) || posix::IsReadOnlyFile(targetStat)) return false;
        // The file that takes the name is the file that had it: its mode and
        // owner stay (a private user.reg stays private, a user's file theirs).
        if (S_ISREG(sourceStat.st_mode) && S_ISREG(targetStat.st_mode) && !posix::TakeModeAndOwner(source, targetStat))
            return false;
    }
    if (::rename(source.c_str(), target.c_str()) != 0) return false;
    posix::NoteNameChanged(source);
    posix::NoteNameChanged(target);
    return SyncMoved(target);
}

bool Backend::RemoveFile(const std::wstring& path) {
    const std::string native = posix::ResolvePath(path);
    struct stat st;
    if (::lstat(native.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
    if (!S_ISLNK(st.st_mode) && posix::IsReadOnlyFile(st)) return false;
    const bool removed = ::unlink(native.c_str()) == 0;
    posix::NoteNameChanged(native);
    return removed;
}

}  // namespace vt4::platform
