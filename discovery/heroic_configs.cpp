/*
 * Turns the text of Heroic's JSON files into game records and prefix paths without touching the
 * disk. Parsing yields a discarded value instead of an exception, and members are checked for
 * their type before use, so damaged or oddly laid out input ends as an empty list or text.
 */
#include "discovery/heroic_configs.h"

#include <nlohmann/json.hpp>

#include "core/text.h"

namespace vt4 {
namespace {

using Json = nlohmann::json;

// The whole text as JSON, or a discarded value: never an exception.
Json Parse(std::string_view text) { return Json::parse(text.begin(), text.end(), nullptr, false); }

// A member's text; empty when the value is not an object, lacks the member
// or holds anything but a string.
std::wstring Text(const Json& object, const char* name) {
    // The checks come before the read because asking the library for a string reference to another
    // type throws.
    if (!object.is_object()) return std::wstring();
    const auto it = object.find(name);
    if (it == object.end() || !it->is_string()) return std::wstring();
    return Utf8ToWide(it->get_ref<const std::string&>());
}

// A missing title is accepted; a missing name or folder drops this entry alone, and the others are
// still read.
void Add(const Json& entry, const char* nameKey, std::vector<HeroicInstalled>& games) {
    HeroicInstalled game{Text(entry, nameKey), Text(entry, "install_path"), Text(entry, "title")};
    if (!game.appName.empty() && !game.installPath.empty()) games.push_back(std::move(game));
}

}  // namespace

std::vector<HeroicInstalled> ReadHeroicInstalled(std::string_view json, HeroicStore store) {
    std::vector<HeroicInstalled> games;
    const Json root = Parse(json);
    if (!root.is_object()) return games;
    // The two stores differ in layout and in the name key: GOG has an array under "installed",
    // Epic an object whose members are the games.
    if (store == HeroicStore::Gog) {
        const auto list = root.find("installed");
        if (list == root.end() || !list->is_array()) return games;
        for (const Json& entry : *list) Add(entry, "appName", games);
    } else {
        for (const auto& [name, entry] : root.items()) Add(entry, "app_name", games);
    }
    return games;
}

std::wstring ReadHeroicGamePrefix(std::string_view json, const std::wstring& appName) {
    const Json root = Parse(json);
    if (!root.is_object()) return std::wstring();
    // The keys in the parsed JSON are UTF-8, so the wide name is converted back for the lookup.
    const auto game = root.find(WideToUtf8(appName));
    return game == root.end() ? std::wstring() : Text(*game, "winePrefix");
}

std::wstring ReadHeroicDefaultPrefix(std::string_view json) {
    const Json root = Parse(json);
    if (!root.is_object()) return std::wstring();
    const auto settings = root.find("defaultSettings");
    return settings == root.end() ? std::wstring() : Text(*settings, "winePrefix");
}

}  // namespace vt4
