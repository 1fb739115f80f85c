// The Wine prefixes of this user where a Windows game may be installed: the
// one WINEPREFIX names, ~/.wine, Steam's compatibility prefixes (native and
// Flatpak Steam, every library) and the prefixes of Lutris and Bottles.
#pragma once

#include <string>
#include <vector>

namespace vt4 {

// Who made the prefix; it decides how the prefix is described.
enum class PrefixOrigin { WinePrefixVariable, HomeWine, Steam, SteamFlatpak, Lutris, Bottles, BottlesFlatpak };

struct WinePrefix {
    std::wstring path;  // the folder that holds drive_c, links followed
    PrefixOrigin origin = PrefixOrigin::HomeWine;
    std::wstring appId;  // Steam's number of the game the prefix belongs to
};

// What the search starts from, read from the environment by
// ReadDiscoveryInputs; tests fill it themselves.
struct DiscoveryInputs {
    std::wstring currentDirectory;
    std::wstring home;          // empty when HOME is not set
    std::wstring winePrefix;    // empty when WINEPREFIX is not set
    std::wstring xdgDataHome;   // empty when XDG_DATA_HOME is not set
};

DiscoveryInputs ReadDiscoveryInputs();

// Every existing prefix (a folder holding drive_c), in the order of the
// search, each once however many routes lead to it.
std::vector<WinePrefix> ListWinePrefixes(const DiscoveryInputs& inputs);

}  // namespace vt4
