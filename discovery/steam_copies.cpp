#include "discovery/steam_copies.h"

#include "core/file_names.h"
#include "core/paths.h"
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
        const std::wstring pfx = JoinPath(JoinPath(JoinPath(library, L"steamapps\\compatdata"), appId), L"pfx");
        std::wstring real;
        if (IsDirectory(JoinPath(pfx, L"drive_c")) && platform::RealPath(pfx, real)) return real;
    }
    return std::wstring();
}

class CopyList {
public:
    void Add(const std::wstring& folder, const std::wstring& library, const SearchedPrefix& prefix) {
        std::wstring real;
        if (!HoldsGame(folder) || !platform::RealPath(folder, real)) return;
        for (const SteamCopy& c : copies_)
            if (c.folder == real) return;
        copies_.push_back(SteamCopy{real, library, prefix});
    }
    std::vector<SteamCopy> Take() { return std::move(copies_); }

private:
    std::vector<SteamCopy> copies_;
};

void AddInstalledGames(const SteamLibraryOfUser& library, CopyList& copies) {
    const std::wstring steamapps = JoinPath(library.path, L"steamapps");
    for (const std::wstring& name : FileNames(steamapps, L"appmanifest_*.acf")) {
        std::string text;
        SteamAppManifest app;
        if (!ReadConfigText(JoinPath(steamapps, name), text) || !ParseAppManifest(text, app)) continue;
        const std::wstring folder = JoinPath(JoinPath(steamapps, L"common"), app.installDir);
        if (!HoldsGame(folder)) continue;
        copies.Add(folder, library.path, SearchedPrefix{ProtonPrefix({library.path}, app.appId), library.origin, app.appId});
    }
}

// The non-Steam games of every user of the installation at `root`; Proton
// makes their prefixes in one of that installation's libraries.
void AddShortcuts(const std::wstring& root, PrefixOrigin origin, const std::vector<std::wstring>& libraries,
                  CopyList& copies) {
    const std::wstring userdata = JoinPath(root, L"userdata");
    for (const std::wstring& user : FileNames(userdata, L"*")) {
        std::vector<unsigned char> bytes;
        if (!ReadConfigFile(JoinPath(JoinPath(userdata, user), L"config\\shortcuts.vdf"), bytes)) continue;
        for (const SteamShortcut& shortcut : ParseSteamShortcuts(bytes)) {
            const std::wstring appId = CompatDataName(shortcut.appId);
            const SearchedPrefix prefix{ProtonPrefix(libraries, appId), origin, appId};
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
    std::vector<std::wstring> roots;
    for (const SteamLibraryOfUser& library : libraries) {
        std::wstring root;
        if (!platform::RealPath(library.steamRoot, root)) continue;
        bool known = false;
        for (const std::wstring& r : roots) known = known || r == root;
        if (known) continue;
        roots.push_back(root);
        std::vector<std::wstring> ofRoot;
        for (const SteamLibraryOfUser& l : libraries)
            if (l.steamRoot == library.steamRoot) ofRoot.push_back(l.path);
        AddShortcuts(root, library.origin, ofRoot, copies);
    }
    return copies.Take();
}

}  // namespace vt4
