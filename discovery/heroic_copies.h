// Game folders that the Heroic Games Launcher keeps: GOG games in its own
// store list, Epic games in its Legendary configuration, each with a Wine
// prefix of its own that lies apart from the game folder (by default
// ~/Games/Heroic/Prefixes/default/<game title>). Native and Flatpak Heroic.
#pragma once

#include <string>
#include <vector>

#include "discovery/heroic_configs.h"
#include "discovery/wine_prefixes.h"

namespace vt4 {

struct HeroicCopy {
    std::wstring folder;  // holds VT4Hire.exe; links followed
    HeroicStore store = HeroicStore::Gog;
    bool flatpak = false;
    std::wstring appName;
    // The game's prefix: the one its settings name, else the one below the
    // default prefix folder; empty while Heroic has made none.
    std::wstring prefix;
};

std::vector<HeroicCopy> FindHeroicCopies(const GameSearchInputs& inputs);

}  // namespace vt4
