// The JSON settings of the Heroic Games Launcher that say where its games and
// their Wine prefixes lie. Each reader takes the file's text and gives what it
// names; text that is not JSON, or not laid out as Heroic writes it, names
// nothing.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vt4 {

// The store a game came from: GOG (Heroic's own gog_store), or Epic through
// Heroic's Legendary configuration.
enum class HeroicStore { Gog, Epic };

struct HeroicInstalled {
    std::wstring appName;      // the store's name of the game, also its settings file's name
    std::wstring installPath;  // the game folder
    std::wstring title;        // empty where the list keeps none (GOG)
};

// gog_store/installed.json: {"installed": [{"appName": ..., "install_path": ...}, ...]}.
// legendary/installed.json: {"<app name>": {"app_name": ..., "install_path": ..., "title": ...}, ...}.
// Entries without a name or a folder are left out.
std::vector<HeroicInstalled> ReadHeroicInstalled(std::string_view json, HeroicStore store);

// GamesConfig/<appName>.json: the "winePrefix" of the game's own settings
// (under its app name); empty when it sets none.
std::wstring ReadHeroicGamePrefix(std::string_view json, const std::wstring& appName);

// config.json: "defaultSettings.winePrefix", the folder that holds a prefix
// for each game whose settings name none; empty when it is not set.
std::wstring ReadHeroicDefaultPrefix(std::string_view json);

}  // namespace vt4
