#include "media/texture_list.h"

#include <algorithm>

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

bool ReadTextureList(const std::wstring& gameDir, std::vector<std::wstring>& relativePaths) {
    platform::Bytes bytes;
    if (!platform::ReadWholeFile(JoinPath(gameDir, TextureListName), bytes)) return false;
    std::set<std::wstring> seen;
    for (const std::string& raw : SplitAtLf(std::string(bytes.begin(), bytes.end()))) {
        std::string line = Trim(raw);
        if (line.empty() || line[0] == '#') continue;
        std::replace(line.begin(), line.end(), '\\', '/');
        if (!IsAllowedTexturePath(line)) continue;
        std::wstring relative = TextureRelativePath(line);
        if (seen.insert(relative).second) relativePaths.push_back(std::move(relative));
    }
    return true;
}

bool WriteTextureList(const std::wstring& gameDir, const TextureBundle& bundle,
                      const std::vector<std::wstring>& relativePaths) {
    std::string text = "# Vanteon 4 Hirelings Modernization Patch: upscaled textures from bundle " +
                       bundle.bundleId + "; uninstall removes these files\r\n";
    for (const std::wstring& path : relativePaths) text += WideToUtf8(path) + "\r\n";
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
