#include "discovery/steam_copies.h"

#include <map>
#include <unordered_map>
#include <unordered_set>

#include "core/file_names.h"
#include "core/paths.h"
#include "core/steam_layout.h"
#include "core/text.h"
#include "discovery/config_file.h"
#include "discovery/game_discovery.h"
#include "discovery/steam_shortcuts.h"
#include "discovery/vdf_text.h"
#include "platform/directories.h"
#include "platform/real_path.h"

namespace vt4 {
namespace {

bool IsAppId(const std::wstring& text) {
    if (text.empty() || text.size() > 10) return false;
    for (const wchar_t c : text)
        if (c < L'0' || c > L'9') return false;
    return true;
}

// A folder name from a data file: one plain name, never a way out of common.
bool IsPlainName(const std::wstring& name) {
    return !name.empty() && name != L"." && name != L".." && name.find_first_of(L"/\\") == std::wstring::npos;
}

std::vector<std::wstring> FileNames(const std::wstring& folder, const std::wstring& pattern) {
    std::vector<platform::DirEntry> entries;
    std::vector<std::wstring> names;
    if (!IsDirectory(folder) || !platform::ListDirectory(JoinPath(folder, pattern), entries)) return names;
    for (const platform::DirEntry& entry : entries) names.push_back(entry.name);
    return names;
}

// Proton's prefix of `appId` in the first of `libraries` that has it.
std::wstring ProtonPrefix(const std::vector<std::wstring>& libraries, const std::wstring& appId) {
    for (const std::wstring& library : libraries) {
        const std::wstring pfx = ProtonPrefixFolder(library, appId);
        std::wstring real;
        if (IsDirectory(JoinPath(pfx, L"drive_c")) && platform::RealPath(pfx, real)) return real;
    }
    return std::wstring();
}

// The compatdata folders of an installation's libraries, each library listed
// once: for each app id, the libraries that have a folder of that name, in
// library order. Looking a prefix up then costs what that app has, not what
// every library has.
class CompatDataIndex {
public:
    explicit CompatDataIndex(const std::vector<std::wstring>& libraries) : libraries_(libraries) {
        for (std::size_t i = 0; i < libraries_.size(); ++i) {
            std::vector<platform::DirEntry> entries;
            const std::wstring compat = CompatDataFolder(libraries_[i]);
            if (!IsDirectory(compat) || !platform::ListDirectory(JoinPath(compat, L"*"), entries)) continue;
            for (const platform::DirEntry& entry : entries) holders_[AsciiLower(entry.name)].push_back(i);
        }
    }
    std::wstring ProtonPrefix(const std::wstring& appId) const {
        const auto found = holders_.find(AsciiLower(appId));
        if (found == holders_.end()) return std::wstring();
        for (const std::size_t i : found->second) {
            const std::wstring pfx = ProtonPrefixFolder(libraries_[i], appId);
            std::wstring real;
            if (IsDirectory(JoinPath(pfx, L"drive_c")) && platform::RealPath(pfx, real)) return real;
        }
        return std::wstring();
    }

private:
    const std::vector<std::wstring>& libraries_;
    std::unordered_map<std::wstring, std::vector<std::size_t>> holders_;
};

class CopyList {
public:
    void Add(const std::wstring& folder, const std::wstring& library, const SearchedPrefix& prefix) {
        std::wstring real;
        if (!HoldsGame(folder) || !platform::RealPath(folder, real)) return;
        if (!seen_.insert(real).second) return;
        copies_.push_back(SteamCopy{real, library, prefix});
    }
    std::vector<SteamCopy> Take() { return std::move(copies_); }

private:
    std::vector<SteamCopy> copies_;
    std::unordered_set<std::wstring> seen_;
};

void AddInstalledGames(const SteamLibraryOfUser& library, CopyList& copies) {
    const std::wstring steamapps = SteamAppsFolder(library.path);
    for (const std::wstring& name : FileNames(steamapps, L"appmanifest_*.acf")) {
        std::string text;
        SteamAppManifest app;
        if (!ReadConfigText(JoinPath(steamapps, name), text) || !ParseAppManifest(text, app)) continue;
        const std::wstring folder = SteamGameFolder(library.path, app.installDir);
        if (!HoldsGame(folder)) continue;
        copies.Add(folder, library.path,
                   SearchedPrefix{ProtonPrefix({library.path}, app.appId), library.origin, app.appId});
    }
}

// The non-Steam games of every user of the installation at `root`; Proton
// makes their prefixes in one of that installation's libraries.
void AddShortcuts(const std::wstring& root, PrefixOrigin origin, const std::vector<std::wstring>& libraries,
                  CopyList& copies) {
    const std::wstring userdata = JoinPath(root, L"userdata");
    const CompatDataIndex compatData(libraries);
    for (const std::wstring& user : FileNames(userdata, L"*")) {
        std::vector<unsigned char> bytes;
        if (!ReadConfigFile(JoinPath(JoinPath(userdata, user), L"config\\shortcuts.vdf"), bytes)) continue;
        for (const SteamShortcut& shortcut : ParseSteamShortcuts(bytes)) {
            const std::wstring appId = CompatDataName(shortcut.appId);
            const SearchedPrefix prefix{compatData.ProtonPrefix(appId), origin, appId};
            // The program's folder, else the folder it starts in.
            const std::size_t sep = shortcut.exe.find_last_of(L"/\\");
            if (sep != std::wstring::npos) copies.Add(shortcut.exe.substr(0, sep), std::wstring(), prefix);
            if (!shortcut.startDir.empty()) copies.Add(shortcut.startDir, std::wstring(), prefix);
        }
    }
}

}  // namespace

bool ParseAppManifest(std::string_view acf, SteamAppManifest& app) {
    const std::vector<VdfToken> tokens = TokenizeVdf(acf);
    app.appId = Utf8ToWide(VdfValueAtDepth(tokens, "appid", 1));
    app.installDir = Utf8ToWide(VdfValueAtDepth(tokens, "installdir", 1));
    return IsAppId(app.appId) && IsPlainName(app.installDir);
}

std::vector<SteamCopy> FindSteamCopies(const GameSearchInputs& inputs) {
    const std::vector<SteamLibraryOfUser> libraries = ListSteamLibraries(inputs);
    CopyList copies;
    for (const SteamLibraryOfUser& library : libraries) AddInstalledGames(library, copies);
    // Each installation once, with its libraries, however many links lead to it.
    std::map<std::wstring, std::vector<std::wstring>> ofRoot;
    for (const SteamLibraryOfUser& library : libraries) ofRoot[library.steamRoot].push_back(library.path);
    std::unordered_set<std::wstring> roots;
    for (const SteamLibraryOfUser& library : libraries) {
        const auto group = ofRoot.find(library.steamRoot);
        if (group == ofRoot.end()) continue;  // this installation's name was taken already
        std::wstring root;
        const bool real = platform::RealPath(library.steamRoot, root);
        std::vector<std::wstring> paths = std::move(group->second);
        ofRoot.erase(group);
        if (!real || !roots.insert(root).second) continue;
        AddShortcuts(root, library.origin, paths, copies);
    }
    return copies.Take();
}

}  // namespace vt4
