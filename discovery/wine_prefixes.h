// The Wine prefixes of this user where a Windows game may be installed: the
// one WINEPREFIX names, ~/.wine, Steam's compatibility prefixes (native,
// Flatpak and snap Steam, every library) and the prefixes of Lutris and
// Bottles.
#pragma once

#include <string>
#include <vector>

namespace vt4 {

// Who made the prefix; it decides how the prefix is described.
enum class PrefixOrigin {
    WinePrefixVariable,
    HomeWine,
    Steam,
    SteamFlatpak,
    SteamSnap,
    Lutris,
    Bottles,
    BottlesFlatpak,
};

struct SearchedPrefix {
    std::wstring path;  // the folder that holds drive_c, links followed
    PrefixOrigin origin = PrefixOrigin::HomeWine;
    std::wstring appId;  // Steam's number of the game the prefix belongs to
};

// What the search starts from, read from the environment by
// ReadGameSearchInputs; tests fill it themselves.
struct GameSearchInputs {
    std::wstring currentDirectory;
    std::wstring home;           // empty when HOME is not set
    std::wstring winePrefix;     // empty when WINEPREFIX is not set
    std::wstring xdgDataHome;    // empty when XDG_DATA_HOME is not set
    std::wstring xdgConfigHome;  // empty when XDG_CONFIG_HOME is not set
};

GameSearchInputs ReadGameSearchInputs();

// Every existing prefix (a folder holding drive_c), in the order of the
// search, each once however many routes lead to it.
std::vector<SearchedPrefix> ListWinePrefixes(const GameSearchInputs& inputs);

// One library of one of this user's Steam installations.
struct SteamLibraryOfUser {
    std::wstring path;                          // the folder holding "steamapps", links followed
    std::wstring steamRoot;                     // the installation whose list names it
    PrefixOrigin origin = PrefixOrigin::Steam;  // Steam, SteamFlatpak or SteamSnap
};

// Every library of every Steam installation (native, Flatpak, snap), each once.
std::vector<SteamLibraryOfUser> ListSteamLibraries(const GameSearchInputs& inputs);

}  // namespace vt4
