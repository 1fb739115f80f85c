#include "discovery/game_discovery.h"

#include "core/paths.h"
#include "core/file_names.h"
#include "core/text.h"
#include "discovery/heroic_copies.h"
#include "discovery/steam_copies.h"
#include "platform/directories.h"
#include "platform/real_path.h"

namespace vt4 {
namespace {

// How deep below drive_c the release's folder is looked for: deep enough for
// "Program Files (x86)\<site>\<release>" and "users\<name>\Games\<release>".
constexpr int kSearchDepth = 4;
// How far above the current directory the game folder around it is looked for.
constexpr int kAroundLevels = 3;

class FolderList {
public:
    // Takes `folder` when it holds the game and is not taken yet.
    bool Add(const std::wstring& folder) {
        std::wstring real;
        if (!HoldsGame(folder) || !platform::RealPath(folder, real)) return false;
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
        if (atDriveC && EqualsIgnoringCase(entry.name, L"windows")) continue;
        const std::wstring child = JoinPath(folder, entry.name);
        if (EqualsIgnoringCase(entry.name, ReleaseFolderName)) found.Add(child);
        Walk(child, depth - 1, false, found);
    }
}

FoundGame FromSteamCopy(const SteamCopy& copy) {
    FoundGame game;
    game.folder = copy.folder;
    game.prefix = copy.prefix;
    game.steamLibrary = copy.library;
    game.steamShortcut = copy.library.empty();
    return game;
}

FoundGame FromHeroicCopy(const HeroicCopy& copy) {
    FoundGame game;
    game.folder = copy.folder;
    game.prefix.path = copy.prefix;
    game.heroic = true;
    game.heroicStore = copy.store;
    game.heroicFlatpak = copy.flatpak;
    game.heroicApp = copy.appName;
    return game;
}

std::wstring SteamName(PrefixOrigin origin) {
    switch (origin) {
        case PrefixOrigin::SteamFlatpak: return L"Flatpak Steam";
        case PrefixOrigin::SteamSnap: return L"snap Steam";
        default: return L"Steam";
    }
}

}  // namespace

bool HoldsGame(const std::wstring& folder) { return IsFile(JoinPath(folder, GameExeName)); }

std::wstring DefaultReleaseFolder(const std::wstring& programFiles) {
    return JoinPath(JoinPath(programFiles, ReleaseSiteFolderName), ReleaseFolderName);
}

std::vector<std::wstring> GameFoldersInPrefix(const std::wstring& prefix) {
    const std::wstring driveC = JoinPath(prefix, L"drive_c");
    FolderList found;
    if (!IsDirectory(driveC)) return found.Take();
    // The setup program's own places, as they lie inside the prefix.
    for (const wchar_t* programFiles : {L"Program Files (x86)", L"Program Files"})
        found.Add(DefaultReleaseFolder(JoinPath(driveC, programFiles)));
    Walk(driveC, kSearchDepth, true, found);
    return found.Take();
}

std::vector<FoundGame> FindGames(const GameSearchInputs& inputs) {
    std::vector<FoundGame> games;
    auto add = [&games](FoundGame game) {
        for (const FoundGame& g : games)
            if (g.folder == game.folder) return;
        games.push_back(std::move(game));
    };
    for (const SearchedPrefix& prefix : ListWinePrefixes(inputs))
        for (const std::wstring& folder : GameFoldersInPrefix(prefix.path)) {
            FoundGame game;
            game.folder = folder;
            game.prefix = prefix;
            add(std::move(game));
        }
    for (const SteamCopy& copy : FindSteamCopies(inputs)) add(FromSteamCopy(copy));
    for (const HeroicCopy& copy : FindHeroicCopies(inputs)) add(FromHeroicCopy(copy));

    // Run from inside the game folder (its Assets folder), the game around it.
    const std::wstring around = GameFolderAround(inputs.currentDirectory);
    std::wstring current;
    if (around.empty() || !platform::RealPath(around, current)) return games;
    FoundGame here;
    here.folder = current;
    for (auto it = games.begin(); it != games.end(); ++it) {
        if (it->folder != current) continue;
        here = std::move(*it);
        games.erase(it);
        break;
    }
    here.inCurrentDirectory = true;
    games.insert(games.begin(), std::move(here));
    return games;
}

std::wstring PrefixBeside(const FoundGame& game) {
    return game.steamLibrary.empty() && !game.steamShortcut && !game.heroic ? std::wstring() : game.prefix.path;
}

int ChooseGame(const std::vector<FoundGame>& games) {
    if (games.size() == 1) return 0;
    for (std::size_t i = 0; i < games.size(); ++i)
        if (games[i].inCurrentDirectory) return static_cast<int>(i);
    int inWinePrefix = -1;
    for (std::size_t i = 0; i < games.size(); ++i) {
        if (games[i].prefix.origin != PrefixOrigin::WinePrefixVariable || games[i].prefix.path.empty()) continue;
        if (inWinePrefix >= 0) return -1;
        inWinePrefix = static_cast<int>(i);
    }
    return inWinePrefix;
}

bool FindLauncherCopyOf(const std::wstring& folder, const GameSearchInputs& inputs, FoundGame& game) {
    std::wstring real;
    if (!platform::RealPath(folder, real)) return false;
    for (const SteamCopy& copy : FindSteamCopies(inputs)) {
        if (copy.folder != real) continue;
        game = FromSteamCopy(copy);
        return true;
    }
    for (const HeroicCopy& copy : FindHeroicCopies(inputs)) {
        if (copy.folder != real) continue;
        game = FromHeroicCopy(copy);
        return true;
    }
    return false;
}

std::wstring LauncherOf(const FoundGame& game) {
    if (game.steamShortcut || !game.steamLibrary.empty()) return L"Steam";
    if (game.heroic) return L"Heroic";
    switch (game.prefix.origin) {
        case PrefixOrigin::Steam:
        case PrefixOrigin::SteamFlatpak:
        case PrefixOrigin::SteamSnap: return game.prefix.path.empty() ? L"" : L"Steam";
        case PrefixOrigin::Lutris: return game.prefix.path.empty() ? L"" : L"Lutris";
        case PrefixOrigin::Bottles:
        case PrefixOrigin::BottlesFlatpak: return game.prefix.path.empty() ? L"" : L"Bottles";
        default: return L"";
    }
}

std::wstring GameFolderAround(const std::wstring& folder) {
    std::wstring here = folder;
    // The game's own folders lie at most two levels deep (Assets\Binaries),
    // with room for one of the user's there; a game further up is not the
    // one the user stands in.
    for (int level = 0; level <= kAroundLevels && !here.empty(); ++level) {
        if (HoldsGame(here)) return here;
        const std::size_t cut = here.find_last_of(L"/\\");
        if (cut == std::wstring::npos || cut == 0) break;
        here.erase(cut);
    }
    return std::wstring();
}

std::wstring DescribePlace(const FoundGame& game) {
    const SearchedPrefix& p = game.prefix;
    std::wstring here = game.inCurrentDirectory ? L"the current directory" : L"";
    if (game.steamShortcut || !game.steamLibrary.empty()) {
        std::wstring text =
            game.steamShortcut ? L"a non-Steam game in " + SteamName(p.origin) + L" (shortcut " + p.appId
                               : L"the " + SteamName(p.origin) + L" library " + game.steamLibrary + L" (app " + p.appId;
        text += p.path.empty() ? L", no Proton prefix yet)" : L", prefix " + p.path + L")";
        return here.empty() ? text : here + L", " + text;
    }
    if (game.heroic) {
        std::wstring text = std::wstring(game.heroicFlatpak ? L"Flatpak Heroic" : L"Heroic") +
                            (game.heroicStore == HeroicStore::Gog ? L" (GOG" : L" (Epic") + L", game " + game.heroicApp;
        text += p.path.empty() ? L", no Wine prefix yet)" : L", prefix " + p.path + L")";
        return here.empty() ? text : here + L", " + text;
    }
    if (!here.empty()) return here;
    switch (p.origin) {
        case PrefixOrigin::WinePrefixVariable: return L"the Wine prefix " + p.path + L" (WINEPREFIX)";
        case PrefixOrigin::HomeWine: return L"the Wine prefix " + p.path;
        case PrefixOrigin::Steam: return L"the Steam prefix " + p.path + L" (app " + p.appId + L")";
        case PrefixOrigin::SteamFlatpak: return L"the Flatpak Steam prefix " + p.path + L" (app " + p.appId + L")";
        case PrefixOrigin::SteamSnap: return L"the snap Steam prefix " + p.path + L" (app " + p.appId + L")";
        case PrefixOrigin::Lutris: return L"the Lutris prefix " + p.path;
        case PrefixOrigin::Bottles: return L"the Bottles prefix " + p.path;
        case PrefixOrigin::BottlesFlatpak: return L"the Flatpak Bottles prefix " + p.path;
    }
    return p.path;
}

}  // namespace vt4
