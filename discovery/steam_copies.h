// Game folders that Steam itself keeps: a game Steam installed lives in
// steamapps/common/<installdir> of a library, and a game added to Steam as a
// non-Steam game wherever its shortcut points. Proton's prefix of either lies
// beside the game, in steamapps/compatdata/<appid>/pfx, not around it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "discovery/wine_prefixes.h"

namespace vt4 {

// What a library's appmanifest_<appid>.acf says of the app.
struct SteamAppManifest {
    std::wstring appId;
    std::wstring installDir;  // the folder's name below steamapps/common
};

// False when the text names no app id or no install folder.
bool ParseAppManifest(std::string_view acf, SteamAppManifest& app);

struct SteamCopy {
    std::wstring folder;   // holds VT4Hire.exe; links followed
    std::wstring library;  // the library of an installed game; empty for a shortcut
    // Proton's prefix of the app (origin and app id always set; path empty
    // while Steam has made none, before the game's first start).
    SearchedPrefix prefix;
};

// Every copy of the game that Steam keeps, in library order: the installed
// games first, then the non-Steam games of each installation's users.
std::vector<SteamCopy> FindSteamCopies(const GameSearchInputs& inputs);

}  // namespace vt4
