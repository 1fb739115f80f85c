#include "media/texture_list.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "core/paths.h"
#include "core/runlog.h"
#include "core/text.h"
#include "media/texture_paths.h"
#include "platform/directories.h"
#include "platform/files.h"
#include "platform/name_cache.h"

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

bool ReadTextureList(const std::wstring& gameDir, std::vector<std::wstring>& relativePaths) {
    platform::Bytes bytes;
    if (!platform::ReadWholeFile(JoinPath(gameDir, TextureListName), bytes)) return false;
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const std::size_t first = relativePaths.size();
    for (std::size_t start = 0; start <= text.size();) {
        std::size_t lf = text.find('\n', start);
        if (lf == std::string_view::npos) lf = text.size();
        std::string line = Trim(text.substr(start, lf - start));
        start = lf + 1;
        if (line.empty() || line[0] == '#') continue;
        std::replace(line.begin(), line.end(), '\\', '/');
        if (!IsAllowedTexturePath(line)) continue;
        relativePaths.push_back(TextureRelativePath(line));
    }
    // Each path once, where it is first listed: the paths are ordered by
    // their position among equals, and every later one of equals goes.
    std::vector<std::uint32_t> order(relativePaths.size() - first);
    for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
    const auto at = [&](std::uint32_t i) -> const std::wstring& { return relativePaths[first + i]; };
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) { return at(a) < at(b); });
    std::vector<bool> repeated(order.size(), false);
    for (std::size_t i = 1; i < order.size(); ++i)
        if (at(order[i]) == at(order[i - 1])) repeated[order[i]] = true;
    std::size_t kept = first;
    for (std::size_t i = 0; i < repeated.size(); ++i)
        if (!repeated[i]) {
            if (kept != first + i) relativePaths[kept] = std::move(relativePaths[first + i]);
            ++kept;
        }
    relativePaths.erase(relativePaths.begin() + static_cast<std::ptrdiff_t>(kept), relativePaths.end());
    return true;
}

bool WriteTextureList(const std::wstring& gameDir, const TextureBundle& bundle,
                      const std::vector<std::wstring>& relativePaths) {
    std::string lines;
    for (const std::wstring& path : relativePaths) lines += WideToUtf8(path) + "\r\n";
    return WriteTextureListLines(gameDir, bundle, lines);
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
    std::vector<std::wstring> listed;
    if (!ReadTextureList(gameDir, listed)) return;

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
    for (const std::wstring& relative : listed) {
        if (kept.count(AsciiLower(relative))) continue;
        std::wstring path;
        bool exists = false;
        if (!ResolveDataPath(gameDir, relative, platform::ContainedUse::Change, path, &exists)) continue;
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
    }
    if (!setAside) RemoveEmptyFolders(gameDir, folders);
    if (!keep) platform::RemoveFile(listPath);
    if (removed > 0) LogPrint(L"Removed %d upscaled texture file(s)\n", removed);
    if (restored > 0) LogPrint(L"Restored %d texture file(s) of your own\n", restored);
}

}  // namespace vt4
