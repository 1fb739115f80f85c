/*
 * Keeps track of what a texture extraction writes and flushes its folders to disk. Folders are
 * stored as UTF-8 names below the game folder, and full paths are rebuilt when they are walked;
 * one spelled elsewhere is kept whole in a plain list. FlushTextureFolders walks that record and
 * adds the folders above. ListedFiles is separate: Read must come before Holds, since both go by
 * the game folder it stores.
 */
#include "media/texture_targets.h"

#include <algorithm>
#include <set>

#include "core/paths.h"
#include "core/text.h"
#include "media/texture_list.h"

namespace vt4 {

std::size_t ReadyFolders::Below(const std::wstring& gameDir, const std::wstring& folder) {
    // At least one character must follow the separator: with "C:\Game", "C:\Game\a" gives 8, while
    // "C:\Game\" and "C:\Gamer\a" give 0. A real offset is at least 1, so 0 can mean "not below".
    const bool below = folder.size() > gameDir.size() + 1 && folder.compare(0, gameDir.size(), gameDir) == 0 &&
                       (folder[gameDir.size()] == L'\\' || folder[gameDir.size()] == L'/');
    return below ? gameDir.size() + 1 : 0;
}

bool ReadyFolders::Add(const std::wstring& gameDir, const std::wstring& folder) {
    const std::size_t below = Below(gameDir, folder);
    if (below != 0) return relative_.Add(WideToUtf8(folder.substr(below)));
    if (std::find(elsewhere_.begin(), elsewhere_.end(), folder) != elsewhere_.end()) return false;
    elsewhere_.push_back(folder);
    return true;
}

bool ReadyFolders::Holds(const std::wstring& gameDir, const std::wstring& folder) const {
    const std::size_t below = Below(gameDir, folder);
    if (below != 0) return relative_.Holds(WideToUtf8(folder.substr(below)));
    return std::find(elsewhere_.begin(), elsewhere_.end(), folder) != elsewhere_.end();
}

bool ReadyFolders::ForEach(const std::wstring& gameDir, const std::function<bool(const std::wstring&)>& each) const {
    if (!relative_.ForEach(
            [&](std::string_view name) { return each(JoinPath(gameDir, Utf8ToWide(std::string(name)))); }))
        return false;
    for (const std::wstring& folder : elsewhere_)
        if (!each(folder)) return false;
    return true;
}

bool FlushTextureFolders(const GameFolder& game, const ReadyFolders& fileFolders, std::wstring& failed) {
    const std::wstring& gameDir = game.Path();
    // Through the held game folder: a folder that is not below it (none is
    // expected) cannot be flushed.
    const auto flush = [&](const std::wstring& folder) {
        const bool below = folder.size() > gameDir.size() + 1 && folder.compare(0, gameDir.size(), gameDir) == 0;
        if (folder == gameDir ? static_cast<bool>(game.Flush(std::wstring()))
                              : below && game.Flush(folder.substr(gameDir.size() + 1)))
            return true;
        failed = folder;
        return false;
    };
    // The game folder is in from the start, so it is flushed even when no file folder was added.
    std::set<std::wstring> above{gameDir};
    const bool flushed = fileFolders.ForEach(gameDir, [&](const std::wstring& fileFolder) {
        // The game folder itself is left to the second loop.
        if (fileFolder.size() <= gameDir.size()) return true;
        if (!flush(fileFolder)) return false;
        for (std::wstring folder = fileFolder;;) {
            const std::size_t separator = folder.find_last_of(L"\\/");
            // With "C:\G", "C:\G\a\b" adds "C:\G\a"; the next separator is at 4, the length of the
            // game folder, and ends the climb.
            if (separator == std::wstring::npos || separator <= gameDir.size()) break;
            folder.resize(separator);
            // A folder seen before has had the folders above it added with it.
            if (fileFolders.Holds(gameDir, folder) || !above.insert(folder).second) break;
        }
        return true;
    });
    if (!flushed) return false;
    for (const std::wstring& folder : above)
        if (!flush(folder)) return false;
    return true;
}

void ListedFiles::Read(const std::wstring& gameDir) {
    // Set before the walk, because Below and Key read it inside the callback.
    gameDir_ = gameDir;
    ForEachListedTexture(gameDir, [this](const std::wstring& relative) {
        const std::wstring path = JoinPath(gameDir_, relative);
        if (Below(path)) names_.Add(Key(path));
    });
}

bool ListedFiles::Holds(const std::wstring& path) const {
    return !names_.Empty() && Below(path) && names_.Holds(Key(path));
}

bool ListedFiles::Below(const std::wstring& path) const {
    return path.size() > gameDir_.size() && path.compare(0, gameDir_.size(), gameDir_) == 0;
}

std::string ListedFiles::Key(const std::wstring& path) const {
    // The leading separator stays in the key: below "C:\G", "C:\G\Tex\A.dds" becomes "\tex\a.dds".
    return AsciiLower(WideToUtf8(path.substr(gameDir_.size())));
}

}  // namespace vt4
