// Finding the game folder when the user names none: the current directory,
// every Wine prefix of this user (see wine_prefixes.h) and the copies that
// Steam keeps (see steam_copies.h).
#pragma once

#include <string>
#include <vector>

#include "discovery/heroic_configs.h"
#include "discovery/wine_prefixes.h"

namespace vt4 {

struct FoundGame {
    std::wstring folder;  // holds VT4Hire.exe; links followed
    bool inCurrentDirectory = false;
    // The prefix that holds the folder or, for a copy that Steam keeps,
    // Proton's prefix beside it (its path is empty when there is none:
    // a game only in the current directory, or one Steam has not started yet).
    SearchedPrefix prefix;
    // A copy that Steam keeps: the library of an installed game, or empty
    // with `steamShortcut` set for a non-Steam game added to Steam.
    std::wstring steamLibrary;
    bool steamShortcut = false;
    // A copy that the Heroic Games Launcher keeps, with its store and app
    // name; its prefix (in `prefix`) lies apart from the folder.
    bool heroic = false;
    HeroicStore heroicStore = HeroicStore::Gog;
    bool heroicFlatpak = false;
    std::wstring heroicApp;
};

// Whether `folder` holds the game: VT4Hire.exe in it is a file.
bool HoldsGame(const std::wstring& folder);

// The release's default folder below a Program Files folder, where its own
// setup installs it: "<programFiles>\Brasswick Releases\Vanteon Hirelings -
// Brasswick Gearbale". The setup window looks there too.
std::wstring DefaultReleaseFolder(const std::wstring& programFiles);

// The game folders inside one prefix: the release's default folders under the
// two Program Files folders, and every folder named like the release's
// install folder at most four levels below drive_c, outside drive_c/windows.
// Only folders that hold VT4Hire.exe count.
std::vector<std::wstring> GameFoldersInPrefix(const std::wstring& prefix);

// Every game folder, in the order of the search, each once. A folder in the
// current directory comes first, with what the rest of the search knows of it.
std::vector<FoundGame> FindGames(const GameSearchInputs& inputs);

// The prefix the install must be told of: Proton's prefix of a copy that
// Steam keeps, which lies beside the folder, not around it, or the prefix of
// a copy that Heroic keeps. Empty otherwise.
std::wstring PrefixBeside(const FoundGame& game);

// The game a command uses when the user names none: the only one; else the
// one in the current directory; else the only one inside the prefix that
// WINEPREFIX names. -1 when none or no single one.
int ChooseGame(const std::vector<FoundGame>& games);

// The copy that Steam or Heroic keeps of the folder `folder` (matched by its
// real path), for a folder the user names. False when neither keeps one there.
bool FindLauncherCopyOf(const std::wstring& folder, const GameSearchInputs& inputs, FoundGame& game);

// Where it was found, for a person: "the current directory", "the Steam
// prefix /home/.../pfx (app 2981350)" and the like.
std::wstring DescribePlace(const FoundGame& game);

// The launcher that starts the copy, for the run's closing lines: "Steam",
// "Heroic", "Lutris", "Bottles"; empty for none (a plain prefix or none).
std::wstring LauncherOf(const FoundGame& game);

// The game folder around `folder`: `folder` itself or the nearest folder at
// most three levels above it that holds the game, for a command run from
// inside it (such as its Assets folder). Empty when none does.
std::wstring GameFolderAround(const std::wstring& folder);

}  // namespace vt4
