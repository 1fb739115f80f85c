// Held folders on descriptors: each folder below the game folder is opened
// with openat(O_DIRECTORY|O_NOFOLLOW) relative to the one above (or, where
// the kernel has openat2, in one call that refuses every link on the way and
// any step out of the folder), and each change is an *at call relative to the
// descriptor of the folder holding the name.
#include "platform/held_folder.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>

#include "platform/common/backend.h"
#include "platform/common/contained_names.h"
#include "platform/new_files.h"
#include "platform/posix/fdio.h"
#include "platform/posix/path_resolve.h"
#include "platform/text.h"

namespace vt4::platform {

using posix::Fd;

namespace {

int Handle(const HeldFolder& folder);

// The folder's path as the file system spells it, for the name cache.
std::string NativeOf(const HeldFolder& folder) { return posix::ResolvePath(folder.Path()); }

std::string NativeName(const std::wstring& name) { return WideToUtf8(name); }

// openat2 where the kernel has it (Linux 5.6); once refused with ENOSYS (or
// forbidden by a seccomp filter, EPERM), the walk alone.
std::atomic<bool> gNoOpenat2{false};

int OpenBeneath(int root, const std::string& relative) {
#ifdef SYS_openat2
    if (gNoOpenat2.load(std::memory_order_relaxed)) return -2;
    open_how how{};
    how.flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    for (;;) {
        const long fd = ::syscall(SYS_openat2, root, relative.c_str(), &how, sizeof how);
        if (fd >= 0) return static_cast<int>(fd);
        if (errno == EINTR || errno == EAGAIN) continue;
        if (errno == ENOSYS || errno == EPERM || errno == E2BIG) {
            gNoOpenat2.store(true, std::memory_order_relaxed);
            return -2;
        }
        return -1;
    }
#else
    (void)root;
    (void)relative;
    return -2;
#endif
}

HeldName Look(int dir, const std::string& native, const std::string& name) {
    HeldName out;
    out.name = Utf8ToWide(name);
    struct stat st;
    std::string found = name;
    if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT || !posix::FindIgnoringCase(native, name, found) ||
            ::fstatat(dir, found.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            return out;
        out.name = Utf8ToWide(found);
    }
    out.links = st.st_nlink;
    if (S_ISLNK(st.st_mode)) out.kind = HeldKind::Link;
    else if (S_ISDIR(st.st_mode)) out.kind = HeldKind::Folder;
    else if (S_ISREG(st.st_mode)) out.kind = HeldKind::File;
    else out.kind = HeldKind::Other;
    out.readOnly = out.kind == HeldKind::File && posix::IsReadOnlyFile(st);
    return out;
}

void Hold(HeldFolder& folder, int fd, std::wstring path);

}  // namespace

struct HeldBackend {
    static int Get(const HeldFolder& folder) { return static_cast<int>(folder.handle_); }
    static void Set(HeldFolder& folder, int fd, std::wstring path) {
        folder.Close();
        folder.handle_ = fd;
        folder.path_ = std::move(path);
    }
};

namespace {
int Handle(const HeldFolder& folder) { return HeldBackend::Get(folder); }
void Hold(HeldFolder& folder, int fd, std::wstring path) { HeldBackend::Set(folder, fd, std::move(path)); }
}  // namespace

void HeldFolder::Close() {
    if (handle_ == kInvalid) return;
    ::close(static_cast<int>(handle_));
    handle_ = kInvalid;
}

bool OpenGameFolder(const std::wstring& path, HeldFolder& folder) {
    const int fd = posix::OpenRetry(posix::ResolvePath(path), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return false;
    Hold(folder, fd, path);
    return true;
}

HeldName LookIn(const HeldFolder& folder, const std::wstring& name) {
    return Look(Handle(folder), NativeOf(folder), NativeName(name));
}

Containment OpenFolderIn(const HeldFolder& folder, const std::wstring& name, HeldFolder& out) {
    const HeldName found = LookIn(folder, name);
    if (found.kind == HeldKind::Link) return Containment::LinkedFolder;
    if (found.kind != HeldKind::Folder)
        return found.kind == HeldKind::Missing ? Containment::Unreadable : Containment::NotAFolder;
    const int fd =
        ::openat(Handle(folder), NativeName(found.name).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        // Changed since it was looked at: a link (ELOOP) or a file put in its place.
        if (errno == ELOOP) return Containment::LinkedFolder;
        return errno == ENOTDIR ? Containment::NotAFolder : Containment::Unreadable;
    }
    Hold(out, fd, contained::Join(folder.Path(), found.name));
    return Containment::Inside;
}

Containment OpenParentOf(const HeldFolder& root, const std::wstring& relative, HeldFolder& parent, HeldName& last) {
    parent.Close();
    last = HeldName();
    std::vector<std::wstring> names;
    if (!root.IsOpen()) return Containment::Unreadable;
    if (!contained::SplitNames(relative, names)) return Containment::BadName;
    // The folders as spelled, in one call that follows no link.
    if (names.size() > 1) {
        std::string folders;
        std::wstring path = root.Path();
        for (std::size_t i = 0; i + 1 < names.size(); ++i) {
            folders += (i ? "/" : "") + NativeName(names[i]);
            path = contained::Join(path, names[i]);
        }
        const int fd = OpenBeneath(Handle(root), folders);
        if (fd >= 0) {
            Hold(parent, fd, path);
            last = LookIn(parent, names.back());
            return Containment::Inside;
        }
        if (fd == -1 && (errno == ELOOP || errno == EXDEV)) return Containment::LinkedFolder;
        // Missing as spelled, or no openat2: one folder at a time.
    }
    HeldFolder walked;
    const HeldFolder* at = &root;
    for (std::size_t i = 0; i + 1 < names.size(); ++i) {
        const HeldName found = LookIn(*at, names[i]);
        if (found.kind == HeldKind::Missing) {
            last.name = names.back();
            return Containment::Inside;
        }
        HeldFolder next;
        const Containment why = OpenFolderIn(*at, found.name, next);
        if (why != Containment::Inside) return why;
        walked = std::move(next);
        at = &walked;
    }
    if (at == &root) {
        // The root itself: a second descriptor of it.
        const int fd = ::fcntl(Handle(root), F_DUPFD_CLOEXEC, 0);
        if (fd < 0) return Containment::Unreadable;
        Hold(parent, fd, root.Path());
    } else {
        parent = std::move(walked);
    }
    last = LookIn(parent, names.back());
    return Containment::Inside;
}

bool ReadFileIn(const HeldFolder& folder, const std::wstring& name, std::vector<unsigned char>& out) {
    Fd fd(::openat(Handle(folder), NativeName(name).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st;
    if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    std::vector<unsigned char> bytes(static_cast<std::size_t>(st.st_size));
    if (!bytes.empty() && !posix::ReadFully(fd.get(), bytes.data(), bytes.size(), 16 * posix::kMiB)) return false;
    out = std::move(bytes);
    return true;
}

// ---- The changes (the backend's entries of the table) ------------------------------

namespace {

void Changed(const HeldFolder& folder, const std::string& name) {
    posix::NoteNameChanged(posix::ResolvePath(folder.Path()) + "/" + name);
}

// Gives the file `name` of `folder` the mode and owner of `model`, opened
// without following a link.
bool TakeModeAndOwnerIn(const HeldFolder& folder, const std::string& name, const struct stat& model) {
    Fd file(::openat(Handle(folder), name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    return file.valid() && posix::TakeModeAndOwner(file.get(), model);
}

}  // namespace

bool TakeAttributesIn(const HeldFolder& folder, const std::wstring& name, const HeldFolder& from,
                      const std::wstring& modelName) {
    struct stat model;
    return ::fstatat(Handle(from), NativeName(modelName).c_str(), &model, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISREG(model.st_mode) && TakeModeAndOwnerIn(folder, NativeName(name), model);
}

bool Backend::CreateFileIn(NewFile& file, const HeldFolder& folder, const std::wstring& name) {
    const int dir = Handle(folder);
    const std::string native = NativeName(name);
    struct stat st;
    if (::fstatat(dir, native.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        // A leftover goes itself (unlinkat never follows a link); a read-only
        // file stays, as Windows would not delete it.
        if (S_ISDIR(st.st_mode) || (!S_ISLNK(st.st_mode) && posix::IsReadOnlyFile(st))) return false;
        if (::unlinkat(dir, native.c_str(), 0) != 0 && errno != ENOENT) return false;
    }
    int fd;
    do fd = ::openat(dir, native.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    while (fd < 0 && errno == EINTR);
    Changed(folder, native);
    if (fd < 0) return false;
    file.handle_ = fd;
    return true;
}

bool Backend::MakeDirectoryIn(const HeldFolder& folder, const std::wstring& name) {
    const std::string native = NativeName(name);
    const bool made = ::mkdirat(Handle(folder), native.c_str(), 0777) == 0;
    Changed(folder, native);
    return made;
}

namespace {

// Renames to a free name: RENAME_NOREPLACE where the file system has it;
// else a second name made exclusively (linkat fails on an existing one) and
// the first removed, as the path-based move does.
bool RenameToFree(const HeldFolder& from, const std::string& source, const HeldFolder& to, const std::string& target,
                  const struct stat& st) {
    bool moved = ::syscall(SYS_renameat2, Handle(from), source.c_str(), Handle(to), target.c_str(), 1u) == 0;
    if (!moved && (errno == EINVAL || errno == ENOSYS) && !S_ISDIR(st.st_mode)) {
        moved = ::linkat(Handle(from), source.c_str(), Handle(to), target.c_str(), 0) == 0 &&
                ::unlinkat(Handle(from), source.c_str(), 0) == 0;
    }
    return moved;
}

}  // namespace

bool Backend::MoveIn(const HeldFolder& from, const std::wstring& fromName, const HeldFolder& to,
                     const std::wstring& toName, bool replace) {
    const std::string source = NativeName(fromName), target = NativeName(toName);
    struct stat st;
    if (::fstatat(Handle(from), source.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
    bool moved;
    if (replace) {
        struct stat targetStat;
        if (::fstatat(Handle(to), target.c_str(), &targetStat, AT_SYMLINK_NOFOLLOW) == 0) {
            // Windows never replaces a folder or a read-only file this way.
            if (S_ISDIR(targetStat.st_mode) || posix::IsReadOnlyFile(targetStat)) return false;
            // The file that takes the name is the file that had it: its mode
            // and owner stay.
            if (S_ISREG(st.st_mode) && S_ISREG(targetStat.st_mode) && !TakeModeAndOwnerIn(from, source, targetStat))
                return false;
        }
        moved = ::renameat(Handle(from), source.c_str(), Handle(to), target.c_str()) == 0;
    } else {
        moved = RenameToFree(from, source, to, target, st);
    }
    Changed(from, source);
    Changed(to, target);
    if (!moved) return false;
    const bool flushed = posix::SyncFd(Handle(to));
    return (Handle(from) == Handle(to) || posix::SyncFd(Handle(from))) && flushed;
}

bool Backend::RenameIn(const HeldFolder& from, const std::wstring& fromName, const HeldFolder& to,
                       const std::wstring& toName) {
    const std::string source = NativeName(fromName), target = NativeName(toName);
    struct stat st;
    if (::fstatat(Handle(from), source.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
    const bool moved = RenameToFree(from, source, to, target, st);
    if (Handle(from) == Handle(to)) {
        // One folder: its path is resolved once for both names.
        const std::string folder = posix::ResolvePath(from.Path());
        posix::NoteNameChanged(folder + "/" + source);
        posix::NoteNameChanged(folder + "/" + target);
    } else {
        Changed(from, source);
        Changed(to, target);
    }
    return moved;
}

bool Backend::RemoveFileIn(const HeldFolder& folder, const std::wstring& name) {
    const std::string native = NativeName(name);
    struct stat st;
    // Looked at on the same descriptor the name is deleted from: a regular
    // file of one name, never a link, a folder or a second name of a file
    // elsewhere.
    if (::fstatat(Handle(folder), native.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
    if (!S_ISREG(st.st_mode) || st.st_nlink != 1 || posix::IsReadOnlyFile(st)) return false;
    const bool removed = ::unlinkat(Handle(folder), native.c_str(), 0) == 0;
    Changed(folder, native);
    return removed;
}

bool Backend::RemoveEmptyDirectoryIn(const HeldFolder& folder, const std::wstring& name) {
    const std::string native = NativeName(name);
    struct stat st;
    if (::fstatat(Handle(folder), native.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode)) return false;
    const bool removed = ::unlinkat(Handle(folder), native.c_str(), AT_REMOVEDIR) == 0;
    Changed(folder, native);
    return removed;
}

bool Backend::FlushHeldFolder(const HeldFolder& folder) { return folder.IsOpen() && posix::SyncFd(Handle(folder)); }

}  // namespace vt4::platform
