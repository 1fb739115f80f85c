// Wine prefixes on disk: finding the prefix of a folder, its drive links and
// its running server.
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/text.h"
#include "platform/posix/fdio.h"
#include "platform/posix/path_resolve.h"
#include "platform/wine.h"

namespace vt4::platform {
namespace {

bool IsFolder(const std::string& native) {
    struct stat st;
    return ::stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The drive letters the prefix's dosdevices folder links ("c:" -> "../drive_c"),
// each link's target made absolute. Other entries (raw devices "d::", ports)
// are not drives.
std::vector<DriveLink> ReadDriveLinks(const std::string& dosdevices) {
    std::vector<DriveLink> drives;
    DIR* dir = ::opendir(dosdevices.c_str());
    if (!dir) return drives;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.size() != 2 || name[1] != ':') continue;
        char letter = name[0];
        if (letter >= 'A' && letter <= 'Z') letter = static_cast<char>(letter - 'A' + 'a');
        if (letter < 'a' || letter > 'z') continue;
        char target[PATH_MAX];
        const ssize_t n = ::readlink((dosdevices + "/" + name).c_str(), target, sizeof target - 1);
        if (n <= 0) continue;
        std::string path(target, static_cast<std::size_t>(n));
        if (path.front() != '/') path = dosdevices + "/" + path;
        drives.push_back({static_cast<wchar_t>(letter), Utf8ToWide(path)});
    }
    ::closedir(dir);
    return drives;
}

}  // namespace

bool FindWinePrefix(const std::wstring& folder, WinePrefix& prefix) {
    std::string at = posix::ResolvePath(folder);
    if (at.empty() || at.front() != '/') return false;
    for (;;) {
        const std::string base = at == "/" ? std::string() : at;
        if (IsFolder(base + "/drive_c") && IsFolder(base + "/dosdevices")) {
            prefix.root = Utf8ToWide(at);
            prefix.drives = ReadDriveLinks(base + "/dosdevices");
            return true;
        }
        if (at == "/") return false;
        at = posix::ParentFolder(at);
    }
}

bool IsWineServerRunning(const std::wstring& prefixRoot) {
    struct stat prefix;
    if (::stat(posix::ResolvePath(prefixRoot).c_str(), &prefix) != 0) return false;
    char folder[128];
    std::snprintf(folder, sizeof folder, "/tmp/.wine-%u/server-%llx-%llx", static_cast<unsigned>(::getuid()),
                  static_cast<unsigned long long>(prefix.st_dev), static_cast<unsigned long long>(prefix.st_ino));
    const std::string server = folder;
    struct stat socket;
    if (::lstat((server + "/socket").c_str(), &socket) != 0 || !S_ISSOCK(socket.st_mode)) return false;

    // A server that ended without cleaning up leaves its socket behind; a live
    // one holds a write lock on the folder's lock file for as long as it runs.
    // Asking about the lock changes nothing for the server. In doubt, it runs.
    posix::Fd lock(posix::OpenRetry(server + "/lock", O_RDONLY));
    if (!lock.valid()) return true;
    struct flock query {};
    query.l_type = F_WRLCK;
    query.l_whence = SEEK_SET;
    if (::fcntl(lock.get(), F_GETLK, &query) != 0) return true;
    return query.l_type != F_UNLCK;
}

bool RunningUnderWine() { return false; }

}  // namespace vt4::platform
