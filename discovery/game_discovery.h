// Finding the game folder when the user names none: the current directory,
// then every Wine prefix of this user (see wine_prefixes.h).
#pragma once

#include <string>
#include <vector>

#include "discovery/wine_prefixes.h"

namespace vt4 {

struct FoundGame {
    std::wstring folder;      // holds VT4Hire.exe; links followed
    bool inCurrentDirectory = false;
    SearchedPrefix prefix;    // where it was found, unless in the current directory
};

// The game folders inside one prefix: the release's default folders under the
// two Program Files folders, and every folder named like the release's
// install folder at most three levels below drive_c, outside drive_c/windows.
// Only folders that hold VT4Hire.exe count.
std::vector<std::wstring> GameFoldersInPrefix(const std::wstring& prefix);

// Every game folder, in the order of the search, each once.
std::vector<FoundGame> FindGames(const GameSearchInputs& inputs);

// Where it was found, for a person: "the current directory", "the Steam
// prefix /home/.../pfx (app 2981350)" and the like.
std::wstring DescribePlace(const FoundGame& game);

}  // namespace vt4
