#include "media/texture_list.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/paths.h"
#include "core/runlog.h"
#include "core/text.h"
#include "media/texture_paths.h"
#include "platform/directories.h"
#include "platform/name_cache.h"
#include "platform/whole_files.h"

namespace vt4 {
namespace {

// The folders above each listed file, each once: a list of many thousand
// files names far fewer folders, and a set keeps the walk linear in the files.
void AddAncestors(const std::wstring& relative, std::set<std::wstring>& folders) {
    for (std::size_t cut = relative.rfind(L'\\'); cut != std::wstring::npos && cut > 0;
         cut = relative.rfind(L'\\', cut - 1)) {
        // A folder seen before has had its own parents added with it.
        if (!folders.insert(relative.substr(0, cut)).second) break;
    }
}

// Deepest first: a deeper folder's path is longer than its parents'. A
// folder reached through a link is not the game's and stays.
void RemoveEmptyFolders(const std::wstring& gameDir, const std::set<std::wstring>& found) {
    std::vector<std::wstring> folders(found.begin(), found.end());
    std::stable_sort(folders.begin(), folders.end(),
                     [](const std::wstring& a, const std::wstring& b) { return a.size() > b.size(); });
    for (const std::wstring& folder : folders) {
        std::wstring full;
        bool exists = false;
        if (platform::ResolveContainedPath(gameDir, folder, platform::ContainedUse::Folder, full, exists) ==
                platform::Containment::Inside &&
            exists)
            platform::RemoveEmptyDirectory(full);
    }
}

}  // namespace

namespace {

// The files the installed list names that pass the path rule, each once, in
// the list's order: each relative path (backslashes) in UTF-8 as
// WideToUtf8(TextureRelativePath(...)) spells it, so that two lines are equal
// exactly when their wide paths are, with CR LF after each, as the list's
// own lines (ForEachListLine). One block however
// many files the list names. False when there is no list or it cannot be read.
bool ReadListedPaths(const std::wstring& gameDir, std::string& paths) {
    platform::Bytes bytes;
    if (!platform::ReadWholeFile(JoinPath(gameDir, TextureListName), bytes)) return false;
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::string all;
    std::vector<std::pair<std::size_t, std::size_t>> lines;  // start and size in `all`
    for (std::size_t start = 0; start <= text.size();) {
        std::size_t lf = text.find('\n', start);
        if (lf == std::string_view::npos) lf = text.size();
        std::string line = Trim(text.substr(start, lf - start));
        start = lf + 1;
        if (line.empty() || line[0] == '#') continue;
        std::replace(line.begin(), line.end(), '\\', '/');
        if (!IsAllowedTexturePath(line)) continue;
        const std::string relative = WideToUtf8(TextureRelativePath(line));
        lines.emplace_back(all.size(), relative.size());
        all += relative;
    }
    bytes = platform::Bytes();
    // Each path once, where it is first listed: the paths are ordered by
    // their position among equals, and every later one of equals goes.
    const auto at = [&](std::size_t i) { return std::string_view(all).substr(lines[i].first, lines[i].second); };
    std::vector<std::size_t> order(lines.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return at(a) < at(b); });
    std::vector<bool> repeated(order.size(), false);
    for (std::size_t i = 1; i < order.size(); ++i)
        if (at(order[i]) == at(order[i - 1])) repeated[order[i]] = true;
    order = std::vector<std::size_t>();
    paths.clear();
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (!repeated[i]) paths.append(at(i)).append("\r\n");
    return true;
}

}  // namespace

bool ReadTextureList(const std::wstring& gameDir, std::vector<std::wstring>& relativePaths) {
    std::string paths;
    if (!ReadListedPaths(gameDir, paths)) return false;
    ForEachListLine(paths, [&](std::wstring relative) { relativePaths.push_back(std::move(relative)); });
    return true;
}

bool WriteTextureList(const std::wstring& gameDir, const TextureBundle& bundle,
                      const std::vector<std::wstring>& relativePaths) {
    std::string lines;
    for (const std::wstring& path : relativePaths) lines += WideToUtf8(path) + "\r\n";
    return WriteTextureListLines(gameDir, bundle, lines);
}

void ForEachListLine(const std::string& lines, const std::function<void(std::wstring)>& each) {
    for (std::size_t start = 0; start < lines.size();) {
        const std::size_t end = lines.find("\r\n", start);
        each(Utf8ToWide(lines.substr(start, end - start)));
        if (end == std::string::npos) break;
        start = end + 2;
    }
}

bool WriteTextureListLines(const std::wstring& gameDir, const TextureBundle& bundle, const std::string& lines) {
    std::string text = "# Vanteon 4 Hirelings Modernization Patch: upscaled textures from bundle " +
                       bundle.bundleId + "; uninstall removes these files\r\n";
    text += lines;
    // Replaced by a move, as every state file: a link planted at the list's
    // name goes itself, and the file it leads to is never written.
    return ReplaceFileContents(JoinPath(gameDir, TextureListName), text.data(), text.size());
}

void RemoveInstalledTextures(const std::wstring& gameDir, const std::set<std::wstring>* keep,
                             ChangeLog* setAside) {
    const std::wstring listPath = JoinPath(gameDir, TextureListName);
    std::string listed;
    if (!ReadListedPaths(gameDir, listed)) return;

    // Names match as Windows (and the POSIX layer) match them: without regard to
    // ASCII letter case. A path of the earlier list that differs from a kept one
    // only in case names the very file the new bundle wrote.
    std::set<std::wstring> kept;
    if (keep)
        for (const std::wstring& path : *keep) kept.insert(AsciiLower(path));
    // Files that are gone already would each cost a scan of their folder for
    // another spelling: each folder's names are read once instead.
    const platform::FolderNameCache names;
    int removed = 0, restored = 0;
    std::set<std::wstring> folders;
    ForEachListLine(listed, [&](const std::wstring& relative) {
        if (kept.count(AsciiLower(relative))) return;
        std::wstring path;
        bool exists = false;
        if (!ResolveDataPath(gameDir, relative, platform::ContainedUse::Change, path, &exists)) return;
        if (setAside) {
            if (exists && setAside->SetAside(path, path + TextureAsideSuffix) &&
                platform::MoveFileTo(path, path + TextureAsideSuffix, false))
                ++removed;
        } else if (exists && platform::RemoveFile(path)) {
            ++removed;
        }
        // The user's own file that the install kept as a backup comes back.
        if (!setAside && IsFile(path + BackupSuffix) && !IsFile(path) &&
            platform::MoveFileTo(path + BackupSuffix, path, false))
            ++restored;
        AddAncestors(relative, folders);
    });
    if (!setAside) RemoveEmptyFolders(gameDir, folders);
    if (!keep) platform::RemoveFile(listPath);
    if (removed > 0) LogPrint(L"Removed %d upscaled texture file(s)\n", removed);
    if (restored > 0) LogPrint(L"Restored %d texture file(s) of your own\n", restored);
}

}  // namespace vt4
