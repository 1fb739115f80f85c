// Wine prefixes on disk: finding the prefix of a folder, its drive links and
// its running server.
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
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
        const char letter = AsciiLower(name[0]);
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

// A live server has its socket in `folder` and holds a write lock on the
// folder's lock file for as long as it runs; one that ended without cleaning up
// leaves the socket behind but no lock. Asking about the lock changes nothing
// for the server. In doubt, it runs.
bool ServerLives(const std::string& folder) {
    struct stat socket;
    if (::lstat((folder + "/socket").c_str(), &socket) != 0 || !S_ISSOCK(socket.st_mode)) return false;
    // Opened only when it is a regular file, without waiting: a FIFO in its
    // place would hold the run for ever. Anything else there is in doubt.
    posix::Fd lock(posix::OpenRegularFile(folder + "/lock"));
    if (!lock.valid()) return true;
    struct flock query {};
    query.l_type = F_WRLCK;
    query.l_whence = SEEK_SET;
    if (::fcntl(lock.get(), F_GETLK, &query) != 0) return true;
    return query.l_type != F_UNLCK;
}

std::string ReadSmallFile(const std::string& path) {
    posix::Fd file(posix::OpenRetry(path, O_RDONLY));
    std::string text;
    char chunk[4096];
    long n = 0;
    while (file.valid() && text.size() < (1u << 20) && (n = posix::ReadSome(file.get(), chunk, sizeof chunk)) > 0)
        text.append(chunk, static_cast<std::size_t>(n));
    return text;
}

std::string BaseName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Whether process `pid` is a wineserver: its name, or its program's name.
bool IsServerProcess(const std::string& pid) {
    if (ReadSmallFile("/proc/" + pid + "/comm").starts_with("wineserver")) return true;
    const std::string cmdline = ReadSmallFile("/proc/" + pid + "/cmdline");
    return BaseName(cmdline.substr(0, cmdline.find('\0'))).starts_with("wineserver");
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Whether the server process serves the prefix: it works in the server
// folder named after the prefix's device and inode, holds the prefix folder
// open, or was started with WINEPREFIX naming it. Each of these holds also
// where the server's /tmp is not the program's (Flatpak, Bottles), as /proc
// shows the process's own view.
bool ServesPrefix(const std::string& pid, const std::string& serverFolderName, const struct stat& prefix) {
    const std::string base = "/proc/" + pid;
    char target[PATH_MAX];
    const ssize_t n = ::readlink((base + "/cwd").c_str(), target, sizeof target - 1);
    if (n > 0 && BaseName(std::string(target, static_cast<std::size_t>(n))) == serverFolderName) return true;
    if (DIR* fds = ::opendir((base + "/fd").c_str())) {
        bool holds = false;
        while (const dirent* entry = ::readdir(fds)) {
            struct stat st;
            if (entry->d_name[0] != '.' && ::stat((base + "/fd/" + entry->d_name).c_str(), &st) == 0 &&
                S_ISDIR(st.st_mode) && SameFile(st, prefix))
                holds = true;
        }
        ::closedir(fds);
        if (holds) return true;
    }
    const std::string environ = ReadSmallFile(base + "/environ");
    for (std::size_t at = 0; at < environ.size();) {
        const std::size_t end = std::min(environ.find('\0', at), environ.size());
        const std::string entry = environ.substr(at, end - at);
        struct stat st;
        if (entry.starts_with("WINEPREFIX=") && ::stat(entry.c_str() + 11, &st) == 0 && SameFile(st, prefix))
            return true;
        at = end + 1;
    }
    return false;
}

bool ServerProcessRuns(const std::string& serverFolderName, const struct stat& prefix) {
    DIR* proc = ::opendir("/proc");
    if (!proc) return false;
    bool found = false;
    while (const dirent* entry = ::readdir(proc)) {
        const std::string pid = entry->d_name;
        if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) continue;
        if (IsServerProcess(pid) && ServesPrefix(pid, serverFolderName, prefix)) {
            found = true;
            break;
        }
    }
    ::closedir(proc);
    return found;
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

bool ReadWinePrefix(const std::wstring& root, WinePrefix& prefix) {
    const std::string at = posix::ResolvePath(root);
    if (at.empty() || at.front() != '/' || !IsFolder(at + "/dosdevices")) return false;
    prefix.root = Utf8ToWide(at);
    prefix.drives = ReadDriveLinks(at + "/dosdevices");
    return true;
}

bool IsWineServerRunning(const std::wstring& prefixRoot) {
    const std::string root = posix::ResolvePath(prefixRoot);
    struct stat prefix;
    if (::stat(root.c_str(), &prefix) != 0) return false;
    char name[64];
    std::snprintf(name, sizeof name, "/server-%llx-%llx", static_cast<unsigned long long>(prefix.st_dev),
                  static_cast<unsigned long long>(prefix.st_ino));

    // Wine keeps its server folders in /tmp/.wine-<uid>; Debian's Wine in a
    // folder made under $TMPDIR (or /tmp) whose name it notes in the prefix's
    // file "wineserver".
    std::vector<std::string> folders{"/tmp/.wine-" + std::to_string(::getuid()) + name};
    std::string noted;
    {
        // Anyone who can write to the prefix can put a FIFO there.
        posix::Fd file(posix::OpenRegularFile(root + "/wineserver"));
        char text[256];
        const long n = file.valid() ? posix::ReadSome(file.get(), text, sizeof text) : -1;
        if (n > 0) noted.assign(text, static_cast<std::size_t>(n));
        while (!noted.empty() && (noted.back() == '\n' || noted.back() == ' ')) noted.pop_back();
    }
    if (!noted.empty() && noted.find('/') == std::string::npos && noted != "." && noted != "..") {
        const char* tmp = std::getenv("TMPDIR");
        if (tmp && *tmp) folders.push_back(std::string(tmp) + "/" + noted + name);
        folders.push_back("/tmp/" + noted + name);
    }
    for (const std::string& folder : folders)
        if (ServerLives(folder)) return true;
    return ServerProcessRuns(name + 1, prefix);
}

bool RunningUnderWine() { return false; }

bool WinePrefixDriveRoot(std::wstring&) { return false; }

bool WindowsProgramsRunUnderWine() { return true; }

}  // namespace vt4::platform
