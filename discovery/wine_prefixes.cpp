#include "discovery/wine_prefixes.h"

#include "core/paths.h"
#include "discovery/steam_libraries.h"
#include "platform/directories.h"
#include "platform/locations.h"
#include "platform/real_path.h"

namespace vt4 {
namespace {

// Collects prefixes in order, dropping a folder already taken.
class PrefixList {
public:
    void Add(const std::wstring& folder, PrefixOrigin origin, const std::wstring& appId = std::wstring()) {
        std::wstring real;
        if (!IsDirectory(JoinPath(folder, L"drive_c")) || !platform::RealPath(folder, real)) return;
        for (const SearchedPrefix& p : prefixes_)
            if (p.path == real) return;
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
};

// The Steam installations of this user, native first, each once.
std::vector<std::pair<std::wstring, PrefixOrigin>> SteamRoots(const GameSearchInputs& in) {
    std::vector<std::pair<std::wstring, PrefixOrigin>> roots;
    const std::wstring dataHome = !in.xdgDataHome.empty() ? in.xdgDataHome : JoinPath(in.home, L".local\\share");
    roots.emplace_back(JoinPath(dataHome, L"Steam"), PrefixOrigin::Steam);
    roots.emplace_back(JoinPath(in.home, L".local\\share\\Steam"), PrefixOrigin::Steam);
    roots.emplace_back(JoinPath(in.home, L".steam\\steam"), PrefixOrigin::Steam);
    roots.emplace_back(JoinPath(in.home, L".steam\\root"), PrefixOrigin::Steam);
    const std::wstring flatpak = JoinPath(in.home, L".var\\app\\com.valvesoftware.Steam");
    roots.emplace_back(JoinPath(flatpak, L".local\\share\\Steam"), PrefixOrigin::SteamFlatpak);
    roots.emplace_back(JoinPath(flatpak, L"data\\Steam"), PrefixOrigin::SteamFlatpak);
    return roots;
}

void AddSteamPrefixes(const GameSearchInputs& in, PrefixList& list) {
    std::vector<std::wstring> seen;
    for (const auto& [root, origin] : SteamRoots(in)) {
        for (const std::wstring& library : SteamLibraries(root)) {
            std::wstring real;
            if (!platform::RealPath(library, real)) continue;
            bool known = false;
            for (const std::wstring& s : seen) known = known || s == real;
            if (known) continue;
            seen.push_back(real);
            const std::wstring compat = JoinPath(real, L"steamapps\\compatdata");
            for (const platform::DirEntry& app : PrefixList::Folders(compat))
                list.Add(JoinPath(JoinPath(compat, app.name), L"pfx"), origin, app.name);
        }
    }
}

}  // namespace

GameSearchInputs ReadGameSearchInputs() {
    GameSearchInputs in;
    in.currentDirectory = platform::CurrentDirectory();
    platform::GetEnvVar(L"HOME", in.home);
    platform::GetEnvVar(L"WINEPREFIX", in.winePrefix);
    platform::GetEnvVar(L"XDG_DATA_HOME", in.xdgDataHome);
    return in;
}

std::vector<SearchedPrefix> ListWinePrefixes(const GameSearchInputs& in) {
    PrefixList list;
    if (!in.winePrefix.empty()) list.Add(in.winePrefix, PrefixOrigin::WinePrefixVariable);
    if (in.home.empty()) return list.Take();
    list.Add(JoinPath(in.home, L".wine"), PrefixOrigin::HomeWine);
    AddSteamPrefixes(in, list);
    // Lutris installs each game into a prefix of its own below ~/Games.
    list.AddChildren(JoinPath(in.home, L"Games"), PrefixOrigin::Lutris);
    const std::wstring dataHome = !in.xdgDataHome.empty() ? in.xdgDataHome : JoinPath(in.home, L".local\\share");
    list.AddChildren(JoinPath(dataHome, L"bottles\\bottles"), PrefixOrigin::Bottles);
    list.AddChildren(JoinPath(in.home, L".var\\app\\com.usebottles.bottles\\data\\bottles\\bottles"),
                     PrefixOrigin::BottlesFlatpak);
    return list.Take();
}

}  // namespace vt4
