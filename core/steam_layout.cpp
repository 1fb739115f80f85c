/*
 * Joins fixed folder names into the paths of a Steam library, the deeper ones built on the
 * shallower. The check in the other direction brings both paths to one slash form, cuts the game
 * path back to the folder above "common" and matches what the prefix has below it. It compares
 * text only, so nothing has to exist on disk.
 */
#include "core/steam_layout.h"

#include "core/paths.h"
#include "core/text.h"

namespace vt4 {
namespace {

constexpr wchar_t kSteamApps[] = L"steamapps";
constexpr wchar_t kCommon[] = L"common";
constexpr wchar_t kCompatData[] = L"compatdata";
constexpr wchar_t kPrefix[] = L"pfx";

// The path with "/" between its names and none at the end.
std::wstring Slashed(std::wstring path) {
    for (wchar_t& c : path)
        if (c == L'\\') c = L'/';
    while (path.size() > 1 && path.back() == L'/') path.pop_back();
    return path;
}

bool IsDigits(const std::wstring& text) {
    // Without this an empty id, as in "compatdata//pfx", would pass the loop.
    if (text.empty()) return false;
    for (const wchar_t c : text)
        if (c < L'0' || c > L'9') return false;
    return true;
}

}  // namespace

std::wstring SteamAppsFolder(const std::wstring& library) { return JoinPath(library, kSteamApps); }

std::wstring SteamGameFolder(const std::wstring& library, const std::wstring& installDir) {
    return JoinPath(JoinPath(SteamAppsFolder(library), kCommon), installDir);
}

std::wstring CompatDataFolder(const std::wstring& library) { return JoinPath(SteamAppsFolder(library), kCompatData); }

std::wstring ProtonPrefixIn(const std::wstring& compatDataOfApp) { return JoinPath(compatDataOfApp, kPrefix); }

std::wstring ProtonPrefixFolder(const std::wstring& library, const std::wstring& appId) {
    return ProtonPrefixIn(JoinPath(CompatDataFolder(library), appId));
}

bool IsProtonPrefixBeside(const std::wstring& gameDir, const std::wstring& prefixRoot) {
    const std::wstring game = Slashed(gameDir), prefix = Slashed(prefixRoot);
    const std::size_t gameCut = game.rfind(L'/');
    if (gameCut == std::wstring::npos || gameCut == 0) return false;
    const std::wstring common = game.substr(0, gameCut);
    const std::size_t commonCut = common.rfind(L'/');
    if (commonCut == std::wstring::npos || AsciiLower(common.substr(commonCut + 1)) != kCommon) return false;
    const std::wstring library = common.substr(0, commonCut + 1);  // with its "/"
    // This part must match letter for letter; only the layout's own names are compared in lower
    // case.
    if (prefix.size() <= library.size() || !prefix.starts_with(library)) return false;
    // compatdata/<id>/pfx
    const std::wstring rest = prefix.substr(library.size());
    // For the game D:\Lib\steamapps\common\Game and the prefix
    // D:\Lib\steamapps\compatdata\123\pfx, the rest is "compatdata/123/pfx", first is 10 and
    // second 14, which leaves "123" as the id. A deeper folder such as pfx/drive_c fails the last
    // comparison.
    const std::size_t first = rest.find(L'/'),
                      second = first == std::wstring::npos ? first : rest.find(L'/', first + 1);
    if (second == std::wstring::npos) return false;
    return AsciiLower(rest.substr(0, first)) == kCompatData && IsDigits(rest.substr(first + 1, second - first - 1)) &&
           AsciiLower(rest.substr(second + 1)) == kPrefix;
}

}  // namespace vt4
