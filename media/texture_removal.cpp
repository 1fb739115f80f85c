// Removing the installed textures through their list, one listed file at a
// time as the list is read.
#include "media/texture_removal.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/game_folder.h"
#include "core/name_keys.h"
#include "core/paths.h"
#include "core/runlog.h"
#include "core/text.h"
#include "media/texture_list.h"
#include "platform/display_path.h"
#include "platform/name_cache.h"
#include "platform/whole_files.h"

namespace vt4 {
namespace {

// Calls `each` with every folder of `folders` (relative, UTF-8), deepest
// first: a deeper folder's path is longer than its parents'.
void ForEachDeepestFirst(const NameSet& folders, const std::function<void(const std::wstring&)>& each) {
    std::vector<std::string_view> order;
    folders.ForEach([&](std::string_view folder) {
        order.push_back(folder);
        return true;
    });
    std::stable_sort(order.begin(), order.end(),
                     [](std::string_view a, std::string_view b) { return a.size() > b.size(); });
    for (const std::string_view folder : order) each(Utf8ToWide(std::string(folder)));
}

bool SameLetter(wchar_t a, wchar_t b) { return AsciiLower(a) == AsciiLower(b); }

// How much of `folder` names folders that `next` lies in too: the length of
// their longest shared run of whole folder names (ASCII letter case ignored,
// as the names match), 0 when they share none.
std::size_t SharedFolders(const std::wstring& folder, const std::wstring& next) {
    std::size_t shared = 0;
    for (std::size_t i = 0;; ++i) {
        const bool folderEnds = i == folder.size() || folder[i] == L'\\';
        const bool nextEnds = i == next.size() || next[i] == L'\\';
        if (folderEnds != nextEnds) return shared;
        if (folderEnds) {
            shared = i;
            if (i == folder.size() || i == next.size()) return shared;
        } else if (!SameLetter(folder[i], next[i])) {
            return shared;
        }
    }
}

// The folders of the listed files go once they are empty. A list names its
// files folder by folder, so each folder is tried as the list moves past it,
// deepest first, when its files have just gone: only the folders that cannot
// go then (a file of the user's in one, or, on Windows, a file still held
// open for a moment) are remembered, and tried again at the end, deepest
// first. A folder reached through a link is not the game's and stays.
class EmptiedFolders {
public:
    explicit EmptiedFolders(const GameFolder& folder) : folder_(folder) {}

    // The list goes on with a file in `folder` (relative): the folders of the
    // file before that do not hold this one are tried.
    void MoveTo(const std::wstring& folder) {
        const std::size_t shared = SharedFolders(current_, folder);
        for (std::size_t end = current_.size(); end > shared;) {
            TryRemove(current_.substr(0, end));
            const std::size_t cut = current_.rfind(L'\\', end - 1);
            if (cut == std::wstring::npos) break;
            end = cut;
        }
        current_ = folder;
    }

    // After the last file: its folders, then every folder remembered.
    void Finish() {
        MoveTo(std::wstring());
        ForEachDeepestFirst(remembered_, [&](const std::wstring& folder) { folder_.RemoveEmptyFolder(folder); });
    }

private:
    // Only a folder that is there, a real one, and could not go (it holds a
    // file) is tried again; a link is refused, whenever it was swapped in.
    void TryRemove(const std::wstring& folder) {
        if (folder_.RemoveEmptyFolder(folder).refusal == FolderChange::Refusal::Failed)
            remembered_.Add(WideToUtf8(folder));
    }

    const GameFolder& folder_;
    std::wstring current_;
    NameSet remembered_;
};

// A listed file that stays: it is still the textures', and the list keeps it.
void WarnStays(const std::wstring& path) {
    LogError(
        L"warning: could not remove %ls (it could not be deleted or moved; read-only, or held open by another "
        L"program); the texture list keeps it\n",
        platform::DisplayPath(path).c_str());
}

// Listed files set aside together: one note and one flush of each folder
// for many of them, however many the list names.
class PendingAsides {
public:
    explicit PendingAsides(const GameFolder& held) : held_(held) {}

    // Sets the file aside (with others, later); `path` names it in a warning.
    void Add(const std::wstring& relative, const std::wstring& path) {
        relatives_.push_back(relative);
        paths_.push_back(path);
        if (relatives_.size() >= kGroup) Flush();
    }

    // Sets aside those added so far; each that stays is warned of and goes
    // to `stays`.
    void Flush() {
        if (relatives_.empty()) return;
        std::vector<FolderChange> each;
        held_.SetAsideAll(relatives_, TextureAsideSuffix, each);
        for (std::size_t i = 0; i < each.size(); ++i) {
            if (each[i]) {
                ++moved;
                continue;
            }
            allMoved = false;
            WarnStays(paths_[i]);
            if (stays) stays->push_back(relatives_[i]);
        }
        relatives_.clear();
        paths_.clear();
    }

    int moved = 0;
    bool allMoved = true;
    std::vector<std::wstring>* stays = nullptr;

private:
    // Enough to share the note and the flushes among many files, few enough
    // to hold.
    static constexpr std::size_t kGroup = 256;

    const GameFolder& held_;
    std::vector<std::wstring> relatives_, paths_;
};

// Every change goes through `held`: a listed name is found below the held
// game folder without following a link and removed (or set aside, when the
// folder notes its changes) relative to the folder that holds it, so a
// folder swapped for a link after the check never leads a removal outside.
bool RemoveListed(const GameFolder& held, const std::function<bool(const std::wstring&)>* kept,
                  std::vector<std::wstring>* stays) {
    const std::wstring& gameDir = held.Path();
    const bool setAside = held.Changes() != nullptr;
    const std::wstring listPath = JoinPath(gameDir, TextureListName);
    if (!IsFile(listPath)) return true;
    // Files that are gone already would each cost a scan of their folder for
    // another spelling: each folder's names are read once instead.
    const platform::FolderNameCache names;
    int removed = 0, restored = 0;
    bool allGone = true;
    std::vector<std::wstring> backups;
    EmptiedFolders folders(held);
    PendingAsides asides(held);
    asides.stays = stays;
    const bool read = ForEachListedTexture(gameDir, [&](const std::wstring& relative) {
        if (kept && (*kept)(relative)) return;
        // The held lookup alone decides: a name it refuses (a link, a file
        // of two names, a folder on the way that is a link) is left alone.
        const std::wstring path = held.FullPath(relative);
        platform::HeldName found;
        if (setAside) {
            const platform::Containment why = held.Look(relative, found);
            if (why != platform::Containment::Inside) WarnLeftAlone(path, why);
            else if (found.kind != platform::HeldKind::Missing) asides.Add(relative, path);
            return;
        }
        FolderChange gone = held.Remove(relative, &found);
        // Nothing under the name: gone already.
        if (found.kind == platform::HeldKind::Missing && gone.where == platform::Containment::NotAFile) gone = {};
        if (gone.refusal == FolderChange::Refusal::Contained) {
            WarnLeftAlone(path, gone.where);
            return;
        }
        const std::size_t cut = relative.rfind(L'\\');
        folders.MoveTo(cut == std::wstring::npos ? std::wstring() : relative.substr(0, cut));
        if (gone && found.kind != platform::HeldKind::Missing) {
            ++removed;
        } else if (!gone) {
            allGone = false;
            WarnStays(path);
            if (stays) stays->push_back(relative);
        }
        // The user's own file that the install kept as a backup comes back,
        // once no list names it any more.
        if (held.IsFile(relative + BackupSuffix)) backups.push_back(relative);
    });
    asides.Flush();
    removed += asides.moved;
    allGone = allGone && asides.allMoved;
    if (!setAside) folders.Finish();
    // A list that could not be read to its end stays, for a later run, and so
    // does one that names a file still there. An update sets it aside too.
    if (!kept && read && allGone) {
        const FolderChange gone =
            setAside ? held.Move(TextureListName, std::wstring(TextureListName) + TextureAsideSuffix, true)
                     : held.Remove(TextureListName);
        if (!gone) {
            allGone = false;
            LogError(L"warning: could not remove %ls (read-only, or held open by another program)\n", listPath.c_str());
        }
    }
    // While a list names the file, the next removal would take the user's
    // file for the patch's: the backups come back only once the list is
    // gone (a run cut short before that leaves them as backups).
    if (!kept && read && allGone)
        for (const std::wstring& relative : backups)
            if (!held.IsFile(relative) && held.Move(relative + BackupSuffix, relative, false)) ++restored;
    if (removed > 0) LogPrint(L"Removed %d upscaled texture file(s)\n", removed);
    if (restored > 0) LogPrint(L"Restored %d texture file(s) of your own\n", restored);
    return read && allGone;
}

}  // namespace

bool RemoveInstalledTextures(const GameFolder& folder, const std::set<std::wstring>* keep) {
    if (!keep) return RemoveListed(folder, nullptr, nullptr);
    // Names match as Windows (and the POSIX layer) match them: without regard to
    // ASCII letter case. A path of the earlier list that differs from a kept one
    // only in case names the very file the new bundle wrote.
    std::set<std::wstring> folded;
    for (const std::wstring& path : *keep) folded.insert(AsciiLower(path));
    const std::function<bool(const std::wstring&)> kept = [&](const std::wstring& relative) {
        return folded.count(AsciiLower(relative)) > 0;
    };
    return RemoveListed(folder, &kept, nullptr);
}

bool RemoveInstalledTextures(const std::wstring& gameDir, const std::set<std::wstring>* keep, ChangeLog* setAside) {
    GameFolder folder;
    if (!folder.Open(gameDir, setAside)) return !IsFile(JoinPath(gameDir, TextureListName));
    return RemoveInstalledTextures(folder, keep);
}

bool RemoveTexturesNotKept(const GameFolder& folder, const std::function<bool(const std::wstring&)>& kept,
                           std::vector<std::wstring>* stays) {
    return RemoveListed(folder, &kept, stays);
}

}  // namespace vt4
