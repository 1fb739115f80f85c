// The walk below the game folder on folder descriptors: each name is looked
// up in the folder opened last, and each folder is opened with O_NOFOLLOW, so
// a link swapped in at any step makes the open fail instead of leading away.
#include "platform/contained_path.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/common/contained_names.h"
#include "platform/posix/fdio.h"
#include "platform/posix/path_resolve.h"
#include "platform/text.h"

namespace vt4::platform {
namespace {

using posix::Fd;

// The entry of the folder `dir` (whose path is `native`) that is `name` as
// spelled, or else the one the rest of this backend would find ignoring ASCII
// case. False when there is none; `unreadable` when the folder could not be read.
bool FindName(int dir, const std::string& native, const std::string& name, std::string& found, struct stat& st,
              bool& unreadable) {
    if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        found = name;
        return true;
    }
    if (errno != ENOENT) {
        unreadable = true;
        return false;
    }
    if (!posix::FindIgnoringCase(native, name, found)) return false;
    if (::fstatat(dir, found.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        unreadable = errno != ENOENT;
        return false;
    }
    return true;
}

}  // namespace

Containment ResolveContainedPath(const std::wstring& gameDir, const std::wstring& relative, ContainedUse use,
                                 std::wstring& full, bool& exists) {
    exists = false;
    std::vector<std::wstring> names;
    if (!contained::SplitNames(relative, names)) return Containment::BadName;
    // The game folder itself may lie behind links (a Steam library reached
    // through ~/.steam); only what lies below it must not.
    std::string native = posix::ResolvePath(gameDir);
    Fd folder(posix::OpenRetry(native, O_RDONLY | O_DIRECTORY));
    if (!folder.valid()) return Containment::Unreadable;

    std::wstring path = gameDir;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const bool last = i + 1 == names.size();
        std::string found;
        struct stat st;
        bool unreadable = false;
        if (!FindName(folder.get(), native, WideToUtf8(names[i]), found, st, unreadable)) {
            if (unreadable) return Containment::Unreadable;
            // Absent: so is everything below it, spelled as given.
            for (std::size_t j = i; j < names.size(); ++j) path = contained::Join(path, names[j]);
            full = path;
            return Containment::Inside;
        }
        path = contained::Join(path, Utf8ToWide(found));
        if (last) {
            if (use == ContainedUse::Folder ? !S_ISDIR(st.st_mode) : !S_ISREG(st.st_mode)) return Containment::NotAFile;
            if (use == ContainedUse::Change && st.st_nlink > 1) return Containment::HardLinked;
            exists = true;
            full = path;
            return Containment::Inside;
        }
        if (S_ISLNK(st.st_mode)) return Containment::LinkedFolder;
        if (!S_ISDIR(st.st_mode)) return Containment::NotAFolder;
        Fd next(::openat(folder.get(), found.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next.valid()) {
            // Changed since it was examined: a link (ELOOP) or a file put in its place.
            if (errno == ELOOP) return Containment::LinkedFolder;
            return errno == ENOTDIR ? Containment::NotAFolder : Containment::Unreadable;
        }
        folder = std::move(next);
        native += (native.empty() || native.back() != '/' ? "/" : "") + found;
    }
    return Containment::BadName;  // not reached: the names are never empty
}

}  // namespace vt4::platform
