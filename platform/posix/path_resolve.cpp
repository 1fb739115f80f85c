#include "platform/posix/path_resolve.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <string_view>
#include <vector>

#include "platform/text.h"
#include "platform/name_cache.h"

namespace vt4::platform::posix {
namespace {

bool Exists(const std::string& native) {
    struct stat st;
    return ::lstat(native.c_str(), &st) == 0;
}

std::string Join(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    if (folder.back() == '/') return folder + name;
    return folder + '/' + name;
}

// The names of a folder in the order of their case-folded forms, the names
// of one folded form in byte order: the names that equal one ignoring case lie
// together, the smallest first. One string per name, whatever a folder holds.
int CompareFolded(std::string_view a, std::string_view b) {
    const std::size_t common = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < common; ++i) {
        const auto x = static_cast<unsigned char>(AsciiLower(a[i])), y = static_cast<unsigned char>(AsciiLower(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

// A name to look up by its folded form alone.
struct FoldedName {
    std::string_view name;
};

struct FolderOrder {
    using is_transparent = void;
    bool operator()(const std::string& a, const std::string& b) const {
        const int folded = CompareFolded(a, b);
        return folded != 0 ? folded < 0 : a < b;
    }
    bool operator()(const std::string& a, FoldedName b) const { return CompareFolded(a, b.name) < 0; }
    bool operator()(FoldedName a, const std::string& b) const { return CompareFolded(a.name, b) < 0; }
};

// The folder name cache: folder -> its names. It holds at most about
// kCachedNames names: past that the folders scanned first go (a run works
// through its folders one after the other), and come back with a scan when
// needed again. A single folder of more names is kept whole.
using FolderNames = std::set<std::string, FolderOrder>;
constexpr std::size_t kCachedNames = 1 << 13;
struct CachedFolder {
    FolderNames names;
    std::uint64_t scan = 0;  // when it was scanned, in the order of `gScans`
};
std::mutex gCacheLock;
int gCacheUsers = 0;
std::map<std::string, CachedFolder> gFolders;
std::deque<std::pair<std::uint64_t, std::string>> gScans;  // oldest first; a folder gone since is passed over
std::uint64_t gNextScan = 0;
std::size_t gCachedNames = 0;

std::string CacheKey(const std::string& folder) { return folder.empty() ? "." : folder; }

// What a folder counts against kCachedNames: its names, and itself.
std::size_t Weight(const FolderNames& names) { return names.size() + 1; }

void Forget(std::map<std::string, CachedFolder>::iterator folder) {
    gCachedNames -= Weight(folder->second.names);
    gFolders.erase(folder);
}

// Forgets the folders scanned first, all but `kept`, until `more` names
// fit.
void MakeRoom(std::size_t more, const CachedFolder* kept = nullptr) {
    std::size_t passed = 0;  // folders at the front that are kept
    while (gCachedNames + more > kCachedNames && gScans.size() > passed) {
        const auto [scan, oldest] = gScans.front();
        gScans.pop_front();
        const auto folder = gFolders.find(oldest);
        if (folder == gFolders.end() || folder->second.scan != scan) continue;
        if (&folder->second == kept) {
            gScans.emplace_back(scan, oldest);
            ++passed;
            continue;
        }
        Forget(folder);
    }
}

// Keeps `names` as the folder's, making room by forgetting the folders
// scanned first.
std::map<std::string, CachedFolder>::iterator Keep(const std::string& key, FolderNames names) {
    MakeRoom(Weight(names));
    gCachedNames += Weight(names);
    // The scans of folders gone since go once they outnumber the rest.
    if (gScans.size() > 2 * gFolders.size() + 64) {
        std::deque<std::pair<std::uint64_t, std::string>> live;
        for (auto& entry : gScans) {
            const auto folder = gFolders.find(entry.second);
            if (folder != gFolders.end() && folder->second.scan == entry.first) live.push_back(std::move(entry));
        }
        gScans.swap(live);
    }
    gScans.emplace_back(gNextScan, key);
    return gFolders.emplace(key, CachedFolder{std::move(names), gNextScan++}).first;
}

void ForgetAll() {
    gFolders.clear();
    gScans.clear();
    gCachedNames = 0;
}

bool ScanFolder(const std::string& folder, FolderNames& names) {
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return false;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view candidate(entry->d_name);
        if (candidate == "." || candidate == "..") continue;
        names.emplace(candidate);
    }
    ::closedir(dir);
    return true;
}

// The lookup through the cache; false when no cache lives.
bool FindInCache(const std::string& folder, const std::string& name, bool& any, std::string& found) {
    std::lock_guard<std::mutex> guard(gCacheLock);
    if (gCacheUsers == 0) return false;
    auto it = gFolders.find(CacheKey(folder));
    if (it == gFolders.end()) {
        FolderNames names;
        if (!ScanFolder(folder, names)) {
            any = false;
            return true;
        }
        it = Keep(CacheKey(folder), std::move(names));
    }
    const FolderNames& names = it->second.names;
    const auto match = names.lower_bound(FoldedName{name});
    any = match != names.end() && CompareFolded(*match, name) == 0;
    if (any) found = *match;
    return true;
}

std::vector<std::string> SplitComponents(const std::string& native) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= native.size()) {
        const std::size_t end = native.find('/', start);
        const std::size_t stop = end == std::string::npos ? native.size() : end;
        if (stop > start) parts.emplace_back(native.substr(start, stop - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return parts;
}

}  // namespace

// The entry of `folder` that equals `name` ignoring ASCII case; the smallest in
// byte order when several do, so the choice does not depend on listing order.
bool FindIgnoringCase(const std::string& folder, const std::string& name, std::string& found) {
    bool cached = false;
    if (FindInCache(folder, name, cached, found)) return cached;
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return false;
    bool any = false;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view candidate(entry->d_name);
        if (candidate == "." || candidate == "..") continue;
        if (!EqualsIgnoringCase(candidate, name)) continue;
        if (!any || candidate < found) found.assign(candidate);
        any = true;
    }
    ::closedir(dir);
    return any;
}

void NoteNameChanged(const std::string& native) {
    std::lock_guard<std::mutex> guard(gCacheLock);
    if (gCacheUsers == 0) return;
    // A folder that went, or was made anew.
    if (const auto gone = gFolders.find(CacheKey(native)); gone != gFolders.end()) Forget(gone);
    const auto folder = gFolders.find(CacheKey(ParentFolder(native)));
    if (folder == gFolders.end()) return;
    std::string name = native;
    while (name.size() > 1 && name.back() == '/') name.pop_back();
    name = name.substr(name.rfind('/') == std::string::npos ? 0 : name.rfind('/') + 1);
    FolderNames& names = folder->second.names;
    const std::size_t before = names.size();
    if (Exists(native)) names.insert(std::move(name));
    else names.erase(name);
    gCachedNames = gCachedNames - before + names.size();
    MakeRoom(0, &folder->second);
}

std::size_t CachedFolderNames() {
    std::lock_guard<std::mutex> guard(gCacheLock);
    return gCachedNames;
}

std::size_t CachedFolderNamesLimit() { return kCachedNames; }

std::string NativeSpelling(const std::wstring& path) {
    std::string native = WideToUtf8(path);
    for (char& c : native)
        if (c == '\\') c = '/';
    return native;
}

std::string ResolvePath(const std::wstring& path) {
    std::string native = NativeSpelling(path);
    if (native.empty() || Exists(native)) return native;

    std::string resolved = native.front() == '/' ? "/" : "";
    bool matching = true;  // every component so far exists
    for (const std::string& part : SplitComponents(native)) {
        std::string name = part;
        if (matching && part != "." && part != "..") {
            if (!Exists(Join(resolved, part))) {
                std::string found;
                if (FindIgnoringCase(resolved, part, found)) name = found;
                else matching = false;
            }
        }
        resolved = Join(resolved, name);
    }
    if (native.back() == '/' && resolved.back() != '/') resolved += '/';
    return resolved;
}

std::string ParentFolder(const std::string& native) {
    std::string trimmed = native;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    const std::size_t slash = trimmed.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return trimmed.substr(0, slash);
}

}  // namespace vt4::platform::posix

namespace vt4::platform {

FolderNameCache::FolderNameCache() {
    std::lock_guard<std::mutex> guard(posix::gCacheLock);
    ++posix::gCacheUsers;
}

FolderNameCache::~FolderNameCache() {
    std::lock_guard<std::mutex> guard(posix::gCacheLock);
    if (--posix::gCacheUsers == 0) posix::ForgetAll();
}

}  // namespace vt4::platform
