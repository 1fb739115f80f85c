#include "discovery/wine_prefixes.h"

#include <unordered_set>

#include "core/paths.h"
#include "core/steam_layout.h"
#include "discovery/config_file.h"
#include "discovery/launcher_configs.h"
#include "discovery/steam_libraries.h"
#include "platform/directories.h"
#include "platform/locations.h"
#include "platform/real_path.h"

namespace vt4 {
namespace {

std::wstring DataHome(const GameSearchInputs& in) {
    return !in.xdgDataHome.empty() ? in.xdgDataHome : JoinPath(in.home, L".local\\share");
}

// Collects prefixes in order, dropping a folder already taken.
class PrefixList {
public:
    void Add(const std::wstring& folder, PrefixOrigin origin, const std::wstring& appId = std::wstring()) {
        std::wstring real;
        if (!IsDirectory(JoinPath(folder, L"drive_c")) || !platform::RealPath(folder, real)) return;
        if (!seen_.insert(real).second) return;
        prefixes_.push_back(SearchedPrefix{real, origin, appId});
    }
    // Every sub-folder of `parent` that is a prefix.
    void AddChildren(const std::wstring& parent, PrefixOrigin origin) {
        for (const platform::DirEntry& entry : Folders(parent)) Add(JoinPath(parent, entry.name), origin);
    }
    std::vector<SearchedPrefix> Take() { return std::move(prefixes_); }

    static std::vector<platform::DirEntry> Folders(const std::wstring& parent) {
        std::vector<platform::DirEntry> entries, folders;
        if (!IsDirectory(parent) || !platform::ListDirectory(JoinPath(parent, L"*"), entries)) return folders;
        for (platform::DirEntry& entry : entries)
            if (entry.isDirectory) folders.push_back(std::move(entry));
        return folders;
    }

private:
    std::vector<SearchedPrefix> prefixes_;
    std::unordered_set<std::wstring> seen_;
};

// The Steam installations of this user, native first, each once.
std::vector<std::pair<std::wstring, PrefixOrigin>> SteamRoots(const GameSearchInputs& in) {
    std::vector<std::pair<std::wstring, PrefixOrigin>> roots;
    const std::wstring dataHome = DataHome(in);
    roots.emplace_back(JoinPath(dataHome, L"Steam"), PrefixOrigin::Steam);
    roots.emplace_back(JoinPath(in.home, L".local\\share\\Steam"), PrefixOrigin::Steam);
    roots.emplace_back(JoinPath(in.home, L".steam\\steam"), PrefixOrigin::Steam);
    roots.emplace_back(JoinPath(in.home, L".steam\\root"), PrefixOrigin::Steam);
    const std::wstring flatpak = JoinPath(in.home, L".var\\app\\com.valvesoftware.Steam");
    roots.emplace_back(JoinPath(flatpak, L".local\\share\\Steam"), PrefixOrigin::SteamFlatpak);
    roots.emplace_back(JoinPath(flatpak, L"data\\Steam"), PrefixOrigin::SteamFlatpak);
    const std::wstring snap = JoinPath(in.home, L"snap\\steam\\common");
    roots.emplace_back(JoinPath(snap, L".local\\share\\Steam"), PrefixOrigin::SteamSnap);
    roots.emplace_back(JoinPath(snap, L".steam\\steam"), PrefixOrigin::SteamSnap);
    return roots;
}

void AddSteamPrefixes(const GameSearchInputs& in, PrefixList& list) {
    for (const SteamLibraryOfUser& library : ListSteamLibraries(in)) {
        const std::wstring compat = CompatDataFolder(library.path);
        for (const platform::DirEntry& app : PrefixList::Folders(compat))
            list.Add(ProtonPrefixIn(JoinPath(compat, app.name)), library.origin, app.name);
    }
}

// A path from a launcher's settings: "~/" stands for the home folder.
std::wstring FromSettings(const std::wstring& path, const GameSearchInputs& in) {
    if (path.starts_with(L"~/") && !in.home.empty()) return JoinPath(in.home, path.substr(2));
    return path;
}

// Lutris installs each game into a prefix of its own, by default below
// ~/Games; the game's file in Lutris's settings names it wherever it is.
void AddLutrisPrefixes(const GameSearchInputs& in, PrefixList& list) {
    list.AddChildren(JoinPath(in.home, L"Games"), PrefixOrigin::Lutris);
    const std::wstring configHome = !in.xdgConfigHome.empty() ? in.xdgConfigHome : JoinPath(in.home, L".config");
    for (const std::wstring& games : {JoinPath(configHome, L"lutris\\games"),
                                      JoinPath(in.home, L".var\\app\\net.lutris.Lutris\\config\\lutris\\games")}) {
        std::vector<platform::DirEntry> files;
        if (!IsDirectory(games) || !platform::ListDirectory(JoinPath(games, L"*.yml"), files)) continue;
        for (const platform::DirEntry& file : files) {
            std::string text;
            if (file.isDirectory || !ReadConfigText(JoinPath(games, file.name), text)) continue;
            const std::wstring prefix = LutrisGamePrefix(text);
            if (!prefix.empty()) list.Add(FromSettings(prefix, in), PrefixOrigin::Lutris);
        }
    }
}

// Bottles keeps its bottles in its data folder, or in a folder of the user's
// choice that its data.yml names.
void AddBottlesPrefixes(const GameSearchInputs& in, PrefixList& list) {
    const std::pair<std::wstring, PrefixOrigin> homes[] = {
        {JoinPath(DataHome(in), L"bottles"), PrefixOrigin::Bottles},
        {JoinPath(in.home, L".var\\app\\com.usebottles.bottles\\data\\bottles"), PrefixOrigin::BottlesFlatpak},
    };
    for (const auto& [home, origin] : homes) {
        list.AddChildren(JoinPath(home, L"bottles"), origin);
        std::string text;
        if (!ReadConfigText(JoinPath(home, L"data.yml"), text)) continue;
        const std::wstring custom = BottlesCustomPath(text);
        if (!custom.empty()) list.AddChildren(FromSettings(custom, in), origin);
    }
}

}  // namespace

GameSearchInputs ReadGameSearchInputs() {
    GameSearchInputs in;
    in.currentDirectory = platform::CurrentDirectory();
    platform::GetEnvVar(L"HOME", in.home);
    platform::GetEnvVar(L"WINEPREFIX", in.winePrefix);
    platform::GetEnvVar(L"XDG_DATA_HOME", in.xdgDataHome);
    platform::GetEnvVar(L"XDG_CONFIG_HOME", in.xdgConfigHome);
    return in;
}

std::vector<SearchedPrefix> ListWinePrefixes(const GameSearchInputs& in) {
    PrefixList list;
    if (!in.winePrefix.empty()) list.Add(in.winePrefix, PrefixOrigin::WinePrefixVariable);
    if (in.home.empty()) return list.Take();
    list.Add(JoinPath(in.home, L".wine"), PrefixOrigin::HomeWine);
    AddSteamPrefixes(in, list);
    AddLutrisPrefixes(in, list);
    AddBottlesPrefixes(in, list);
    return list.Take();
}

std::vector<SteamLibraryOfUser> ListSteamLibraries(const GameSearchInputs& in) {
    std::vector<SteamLibraryOfUser> libraries;
    if (in.home.empty()) return libraries;
    std::unordered_set<std::wstring> known;
    for (const auto& [root, origin] : SteamRoots(in)) {
        for (const std::wstring& library : SteamLibraries(root)) {
            std::wstring real;
            if (!platform::RealPath(library, real)) continue;
            if (known.insert(real).second) libraries.push_back(SteamLibraryOfUser{real, root, origin});
        }
    }
    return libraries;
}

}  // namespace vt4
