// Folders made, removed, flushed and listed.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "platform/common/backend.h"
#include "platform/directories.h"
#include "platform/text.h"
#include "platform/posix/fdio.h"
#include "platform/posix/path_resolve.h"

namespace vt4::platform {

using posix::Fd;

namespace {

// '*' matches any run of characters, '?' exactly one; ASCII case is ignored.
bool MatchesPattern(const std::wstring& name, const std::wstring& pattern) {
    // `starP` is the last '*' met and `starN` the place in the name where its run ends for now. On
    // a mismatch the star takes one more character and matching resumes after it. With "abcbd" and
    // "a*bd", the star first takes nothing and 'b' matches, but 'c' is not 'd'; the run grows to
    // "b", then to "bc", and "bd" matches the rest.
    std::size_t n = 0, p = 0, starP = std::wstring::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == L'*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && (pattern[p] == L'?' || AsciiLower(pattern[p]) == AsciiLower(name[n]))) {
            ++p;
            ++n;
        } else if (starP != std::wstring::npos) {
            // Going back to the latest star is enough: a longer run for an earlier one could not
            // match anything this one cannot.
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == L'*') ++p;
    // The name is used up here, so what is left of the pattern may be nothing but stars, which
    // match an empty run.
    return p == pattern.size();
}

bool IsDirectoryEntry(DIR* dir, const dirent* entry) {
    // The type stored in the entry saves a stat call. File systems that do not report it, and
    // links, need the lookup below, which follows links: a link to a folder counts as a folder, a
    // dangling one does not.
    if (entry->d_type != DT_UNKNOWN && entry->d_type != DT_LNK) return entry->d_type == DT_DIR;
    struct stat st;
    return ::fstatat(::dirfd(dir), entry->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

bool ListDirectory(const std::wstring& pattern, std::vector<DirEntry>& entries) {
    const std::size_t cut = pattern.find_last_of(L"/\\");
    const std::wstring folder = cut == std::wstring::npos ? L"." : pattern.substr(0, cut + 1);
    std::wstring namePattern = cut == std::wstring::npos ? pattern : pattern.substr(cut + 1);
    if (namePattern.empty()) return false;
    // As on Windows, "*.*" also lists names without a dot.
    if (namePattern == L"*.*") namePattern = L"*";

    DIR* dir = ::opendir(posix::ResolvePath(folder).c_str());
    if (!dir) return false;
    std::vector<DirEntry> found;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view raw(entry->d_name);
        if (raw == "." || raw == "..") continue;
        std::wstring name = Utf8ToWide(std::string(raw));
        if (!MatchesPattern(name, namePattern)) continue;
        found.push_back(DirEntry{std::move(name), IsDirectoryEntry(dir, entry)});
    }
    ::closedir(dir);
    if (found.empty()) return false;
    // readdir promises no order, so sorting by name makes the result repeatable.
    std::sort(found.begin(), found.end(), [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
    entries = std::move(found);
    return true;
}

bool Backend::MakeDirectory(const std::wstring& path) {
    const std::string native = posix::ResolvePath(path);
    const bool made = ::mkdir(native.c_str(), 0777) == 0;
    posix::NoteNameChanged(native);
    return made;
}

bool Backend::RemoveEmptyDirectory(const std::wstring& path) {
    const std::string native = posix::ResolvePath(path);
    struct stat st;
    // lstat does not follow a link, so a link to a folder is refused here. A folder that still has
    // entries is left to rmdir, which fails on it.
    if (::lstat(native.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    const bool removed = ::rmdir(native.c_str()) == 0;
    posix::NoteNameChanged(native);
    return removed;
}

bool Backend::FlushFolder(const std::wstring& path) {
    Fd dir(posix::OpenRetry(posix::ResolvePath(path), O_RDONLY | O_DIRECTORY));
    if (!dir.valid()) return false;
    const bool synced = posix::SyncFd(dir.get());
    // Close stands first so that it runs, and its error counts, even after a failed sync.
    return dir.Close() && synced;
}

}  // namespace vt4::platform
