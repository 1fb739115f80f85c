#include "media/texture_list.h"

#include <algorithm>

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

// Deepest first: a deeper folder's path is longer than its parents'.
void RemoveEmptyFolders(const std::wstring& gameDir, const std::set<std::wstring>& found) {
    std::vector<std::wstring> folders(found.begin(), found.end());
    std::stable_sort(folders.begin(), folders.end(),
                     [](const std::wstring& a, const std::wstring& b) { return a.size() > b.size(); });
    for (const std::wstring& folder : folders) platform::RemoveEmptyDirectory(JoinPath(gameDir, folder));
}

std::wstring RelativeTo(const std::wstring& gameDir, const std::wstring& full) {
    const std::wstring base = JoinPath(gameDir, L"");
    return full.compare(0, base.size(), base) == 0 ? full.substr(base.size()) : full;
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
    return platform::WriteWholeFile(JoinPath(gameDir, TextureListName), text.data(), text.size());
}

void RemoveInstalledTextures(const std::wstring& gameDir, const std::set<std::wstring>* keep,
                             TextureChanges* setAside) {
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
    int removed = 0;
    std::set<std::wstring> folders;
    for (const std::wstring& relative : listed) {
        if (kept.count(AsciiLower(relative))) continue;
        const std::wstring path = JoinPath(gameDir, relative);
        if (setAside) {
            if (IsFile(path) && NoteAside(setAside->disk, path, path + TextureAsideSuffix) &&
                platform::MoveFileTo(path, path + TextureAsideSuffix, false)) {
                setAside->setAside.Add(path);
                ++removed;
            }
        } else if (platform::RemoveFile(path)) {
            ++removed;
        }
        AddAncestors(relative, folders);
    }
    if (!setAside) RemoveEmptyFolders(gameDir, folders);
    if (!keep) platform::RemoveFile(listPath);
    if (removed > 0) LogPrint(L"Removed %d upscaled texture file(s)\n", removed);
}

void CommitTextureChanges(const std::wstring& gameDir, const TextureChanges& changes) {
    std::set<std::wstring> folders;
    for (const std::wstring& path : changes.setAside.Files()) {
        platform::RemoveFile(path + TextureAsideSuffix);
        AddAncestors(RelativeTo(gameDir, path), folders);
    }
    RemoveEmptyFolders(gameDir, folders);
}

void RevertTextureChanges(const std::wstring& gameDir, const TextureChanges& changes) {
    const std::vector<std::wstring> setAside = changes.setAside.Files();
    for (auto it = setAside.rbegin(); it != setAside.rend(); ++it) platform::MoveFileTo(*it + TextureAsideSuffix, *it, true);
    std::set<std::wstring> folders;
    for (const std::wstring& folder : changes.createdFolders.Files()) folders.insert(RelativeTo(gameDir, folder));
    RemoveEmptyFolders(gameDir, folders);
}

}  // namespace vt4
