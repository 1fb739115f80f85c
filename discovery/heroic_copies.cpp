/*
 * Finds the game among Heroic's installed games, for the native and the Flatpak settings folders
 * and for both stores. An installed list supplies the candidate folders; those without the game's
 * program are dropped, and for the rest the prefix is worked out from the settings and from what
 * exists on disk. Folder and prefix leave as real paths, so callers can compare them as text. The
 * same folder can appear more than once here, as no duplicates are removed.
 */
#include "discovery/heroic_copies.h"

#include "core/paths.h"
#include "core/file_names.h"
#include "discovery/config_file.h"
#include "platform/real_path.h"

namespace vt4 {
namespace {

// A path from Heroic's settings: "~/" stands for the home folder.
std::wstring FromSettings(const std::wstring& path, const GameSearchInputs& in) {
    if (path.starts_with(L"~/") && !in.home.empty()) return JoinPath(in.home, path.substr(2));
    return path;
}

// A folder counts as a prefix once drive_c exists in it; a path that is merely configured does
// not.
bool IsPrefix(const std::wstring& folder) { return !folder.empty() && IsDirectory(JoinPath(folder, L"drive_c")); }

// Separators at the end are cut first, so "/games/Title/" gives "Title" and not an empty name. A
// lone "/" is kept by the loop and gives an empty name, which GamePrefix skips.
std::wstring LastName(const std::wstring& path) {
    std::wstring trimmed = path;
    while (trimmed.size() > 1 && (trimmed.back() == L'/' || trimmed.back() == L'\\')) trimmed.pop_back();
    const std::size_t cut = trimmed.find_last_of(L"/\\");
    return cut == std::wstring::npos ? trimmed : trimmed.substr(cut + 1);
}

struct HeroicPlace {
    std::wstring config;     // Heroic's own settings folder
    std::wstring legendary;  // its Legendary configuration
    bool flatpak = false;
};

// XDG_CONFIG_HOME moves the native folders only; the Flatpak ones are built from the home folder.
std::vector<HeroicPlace> Places(const GameSearchInputs& in) {
    const std::wstring configHome = !in.xdgConfigHome.empty() ? in.xdgConfigHome : JoinPath(in.home, L".config");
    const std::wstring flatpak = JoinPath(in.home, L".var\\app\\com.heroicgameslauncher.hgl\\config");
    return {{JoinPath(configHome, L"heroic"), JoinPath(configHome, L"legendary"), false},
            {JoinPath(flatpak, L"heroic"), JoinPath(flatpak, L"legendary"), true}};
}

// The game's prefix: its own settings' winePrefix, else a folder named after
// the game below the default prefix folder (Heroic names it after the title,
// which is also the game folder's name), else the default folder itself.
std::wstring GamePrefix(const HeroicPlace& place, const HeroicInstalled& game, const std::wstring& defaultFolder,
                        const GameSearchInputs& in) {
    std::string text;
    if (ReadConfigText(JoinPath(JoinPath(place.config, L"GamesConfig"), game.appName + L".json"), text)) {
        const std::wstring own = ReadHeroicGamePrefix(text, game.appName);
        // A prefix set for the game settles the matter: if it does not exist yet the answer is
        // empty, and the default folder is not tried, as it would name a prefix the game is not
        // set to use.
        if (!own.empty()) return IsPrefix(FromSettings(own, in)) ? FromSettings(own, in) : std::wstring();
    }
    // With the title "A" and the install folder "/games/B", this tries <default>/A, then
    // <default>/B. GOG entries usually bring no title, so the folder name has to serve for them.
    for (const std::wstring& name : {game.title, LastName(game.installPath)}) {
        if (name.empty()) continue;
        std::wstring candidate = JoinPath(defaultFolder, name);
        if (IsPrefix(candidate)) return candidate;
    }
    return IsPrefix(defaultFolder) ? defaultFolder : std::wstring();
}

void AddCopies(const HeroicPlace& place, HeroicStore store, const std::wstring& list, const GameSearchInputs& in,
               std::vector<HeroicCopy>& copies) {
    std::string text;
    if (!ReadConfigText(list, text)) return;
    std::string config;
    std::wstring defaultFolder;
    if (ReadConfigText(JoinPath(place.config, L"config.json"), config))
        defaultFolder = FromSettings(ReadHeroicDefaultPrefix(config), in);
    // Used when config.json is unreadable or names no default prefix folder.
    if (defaultFolder.empty()) defaultFolder = JoinPath(in.home, L"Games\\Heroic\\Prefixes\\default");
    for (const HeroicInstalled& game : ReadHeroicInstalled(text, store)) {
        const std::wstring folder = FromSettings(game.installPath, in);
        std::wstring real;
        // Entries for other games end here, before their settings files are read.
        if (!IsFile(JoinPath(folder, GameExeName)) || !platform::RealPath(folder, real)) continue;
        HeroicCopy copy{real, store, place.flatpak, game.appName, GamePrefix(place, game, defaultFolder, in)};
        std::wstring prefix;
        // A prefix that cannot be resolved is recorded as none, but the copy is still reported.
        copy.prefix = !copy.prefix.empty() && platform::RealPath(copy.prefix, prefix) ? prefix : std::wstring();
        copies.push_back(std::move(copy));
    }
}

}  // namespace

std::vector<HeroicCopy> FindHeroicCopies(const GameSearchInputs& in) {
    std::vector<HeroicCopy> copies;
    // The default prefix folder and the Flatpak settings are built on the home folder, so nothing
    // is searched without it.
    if (in.home.empty()) return copies;
    for (const HeroicPlace& place : Places(in)) {
        AddCopies(place, HeroicStore::Gog, JoinPath(place.config, L"gog_store\\installed.json"), in, copies);
        AddCopies(place, HeroicStore::Epic, JoinPath(place.legendary, L"installed.json"), in, copies);
    }
    return copies;
}

}  // namespace vt4
