// Where Steam keeps a game and its Proton prefix in one of its libraries:
// <library>\steamapps\common\<installdir> for the game, and
// <library>\steamapps\compatdata\<appid>\pfx for the prefix, beside the game
// rather than around it. The search for the game (discovery/) and the Wine
// DLL overrides (gamecfg/) both go by it.
#pragma once

#include <string>

namespace vt4 {

// The library's "steamapps" folder, which holds its app manifests.
std::wstring SteamAppsFolder(const std::wstring& library);
// The folder of the installed game `installDir` of the library.
std::wstring SteamGameFolder(const std::wstring& library, const std::wstring& installDir);
// The folder of the library's Proton prefixes, one folder per app id.
std::wstring CompatDataFolder(const std::wstring& library);
// The Proton prefix of the app `appId` of the library.
std::wstring ProtonPrefixFolder(const std::wstring& library, const std::wstring& appId);
// The prefix in a folder of the compatdata folder: its "pfx".
std::wstring ProtonPrefixIn(const std::wstring& compatDataOfApp);

// `prefixRoot` is the Proton prefix beside the game folder `gameDir`, by
// their names alone: the game folder is <steamapps>/common/<game> and the
// prefix <steamapps>/compatdata/<digits>/pfx of the same folder, whatever its
// own name ('\' or '/' between the names, letter case aside in the layout's).
bool IsProtonPrefixBeside(const std::wstring& gameDir, const std::wstring& prefixRoot);

}  // namespace vt4
