#include "media/texture_list.h"

#include <algorithm>

#include "core/paths.h"
#include "core/runlog.h"
#include "core/text.h"
#include "media/texture_paths.h"
#include "platform/directories.h"
#include "platform/files.h"

namespace vt4 {
namespace {

void AddAncestors(const std::wstring& relative, std::vector<std::wstring>& folders) {
    for (std::size_t cut = relative.rfind(L'\\'); cut != std::wstring::npos && cut > 0;
         cut = relative.rfind(L'\\', cut - 1)) {
        const std::wstring folder = relative.substr(0, cut);
        if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(folder);
    }
}

// Deepest first: a deeper folder's path is longer than its parents'.
void RemoveEmptyFolders(const std::wstring& gameDir, std::vector<std::wstring> folders) {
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
    int removed = 0, restored = 0;
    std::vector<std::wstring> folders;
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

void CommitTextureChanges(const std::wstring& gameDir, const TextureChanges& changes) {
    std::vector<std::wstring> folders;
    for (const std::wstring& path : changes.setAside.Files()) {
        platform::RemoveFile(path + TextureAsideSuffix);
        AddAncestors(RelativeTo(gameDir, path), folders);
    }
    RemoveEmptyFolders(gameDir, folders);
}

void RevertTextureChanges(const std::wstring& gameDir, const TextureChanges& changes) {
    const std::vector<std::wstring> setAside = changes.setAside.Files();
    for (auto it = setAside.rbegin(); it != setAside.rend(); ++it) platform::MoveFileTo(*it + TextureAsideSuffix, *it, true);
    const std::vector<std::wstring> backups = changes.keptAsBackup.Files();
    for (auto it = backups.rbegin(); it != backups.rend(); ++it) platform::MoveFileTo(*it + BackupSuffix, *it, false);
    std::vector<std::wstring> folders;
    for (const std::wstring& folder : changes.createdFolders.Files()) folders.push_back(RelativeTo(gameDir, folder));
    RemoveEmptyFolders(gameDir, folders);
}

}  // namespace vt4
