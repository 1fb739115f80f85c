#include "discovery/game_discovery.h"

#include "core/paths.h"
#include "core/file_names.h"
#include "core/text.h"
#include "platform/directories.h"
#include "platform/real_path.h"

namespace vt4 {
namespace {

// How deep below drive_c the release's folder is looked for: deep enough for
// "Program Files (x86)\<site>\<release>" and "users\<name>\<release>".
constexpr int kSearchDepth = 3;

bool SameName(const std::wstring& a, const std::wstring& b) { return AsciiLower(a) == AsciiLower(b); }

class FolderList {
public:
    // Takes `folder` when it holds the game and is not taken yet.
    bool Add(const std::wstring& folder) {
        std::wstring real;
        if (!IsFile(JoinPath(folder, GameExeName)) || !platform::RealPath(folder, real)) return false;
        for (const std::wstring& f : folders_)
            if (f == real) return false;
        folders_.push_back(real);
        return true;
    }
    const std::vector<std::wstring>& folders() const { return folders_; }
    std::vector<std::wstring> Take() { return std::move(folders_); }

private:
    std::vector<std::wstring> folders_;
};

// Folders named like the release's folder below `folder`, `depth` levels at
// most. Only names are read on the last level: the walk never goes further.
void Walk(const std::wstring& folder, int depth, bool atDriveC, FolderList& found) {
    std::vector<platform::DirEntry> entries;
    if (depth == 0 || !platform::ListDirectory(JoinPath(folder, L"*"), entries)) return;
    for (const platform::DirEntry& entry : entries) {
        if (!entry.isDirectory) continue;
        // The system folder is large and never holds the game.
        if (atDriveC && SameName(entry.name, L"windows")) continue;
        const std::wstring child = JoinPath(folder, entry.name);
        if (SameName(entry.name, ReleaseFolderName)) found.Add(child);
        Walk(child, depth - 1, false, found);
    }
}

}  // namespace

std::vector<std::wstring> GameFoldersInPrefix(const std::wstring& prefix) {
    const std::wstring driveC = JoinPath(prefix, L"drive_c");
    FolderList found;
    if (!IsDirectory(driveC)) return found.Take();
    // The setup program's own places, as they lie inside the prefix.
    for (const wchar_t* programFiles : {L"Program Files (x86)", L"Program Files"})
        found.Add(JoinPath(JoinPath(JoinPath(driveC, programFiles), ReleaseSiteFolderName), ReleaseFolderName));
    Walk(driveC, kSearchDepth, true, found);
    return found.Take();
}

std::vector<FoundGame> FindGames(const GameSearchInputs& inputs) {
    std::vector<FoundGame> games;
    auto add = [&games](const std::wstring& folder, bool inCurrentDirectory, const SearchedPrefix& prefix) {
        for (const FoundGame& g : games)
            if (g.folder == folder) return;
        games.push_back(FoundGame{folder, inCurrentDirectory, prefix});
    };
    std::wstring current;
    if (!inputs.currentDirectory.empty() && IsFile(JoinPath(inputs.currentDirectory, GameExeName)) &&
        platform::RealPath(inputs.currentDirectory, current))
        add(current, true, SearchedPrefix{});
    for (const SearchedPrefix& prefix : ListWinePrefixes(inputs))
        for (const std::wstring& folder : GameFoldersInPrefix(prefix.path)) add(folder, false, prefix);
    return games;
}

std::wstring DescribePlace(const FoundGame& game) {
    if (game.inCurrentDirectory) return L"the current directory";
    const SearchedPrefix& p = game.prefix;
    switch (p.origin) {
        case PrefixOrigin::WinePrefixVariable: return L"the Wine prefix " + p.path + L" (WINEPREFIX)";
        case PrefixOrigin::HomeWine: return L"the Wine prefix " + p.path;
        case PrefixOrigin::Steam: return L"the Steam prefix " + p.path + L" (app " + p.appId + L")";
        case PrefixOrigin::SteamFlatpak: return L"the Flatpak Steam prefix " + p.path + L" (app " + p.appId + L")";
        case PrefixOrigin::Lutris: return L"the Lutris prefix " + p.path;
        case PrefixOrigin::Bottles: return L"the Bottles prefix " + p.path;
        case PrefixOrigin::BottlesFlatpak: return L"the Flatpak Bottles prefix " + p.path;
    }
    return p.path;
}

}  // namespace vt4
