// Where Steam keeps a game and its Proton prefix, as the search for the game
// and the Wine DLL overrides both read it.
#include "core/steam_layout.h"

#include <gtest/gtest.h>

namespace vt4 {
namespace {

TEST(SteamLayout, APrefixIsBesideTheGameOnlyInTheSameLibrarysCompatData) {
    // The second row shows that letter case, backslashes and a closing separator do not matter.
    // The false rows fail in turn by another library, an id that is not a number, a missing pfx, a
    // folder below pfx, a parent other than common, and paths without steamapps.
    const struct {
        const wchar_t* game;
        const wchar_t* prefix;
        bool beside;
    } cases[] = {
        {L"/lib/steamapps/common/Vanteon", L"/lib/steamapps/compatdata/31415/pfx", true},
        {L"D:\\Lib\\SteamApps\\Common\\Vanteon\\", L"D:\\Lib\\SteamApps\\CompatData\\7\\PFX\\", true},
        {L"/lib/steamapps/common/Vanteon", L"/other/steamapps/compatdata/31415/pfx", false},
        {L"/lib/steamapps/common/Vanteon", L"/lib/steamapps/compatdata/v4/pfx", false},
        {L"/lib/steamapps/common/Vanteon", L"/lib/steamapps/compatdata/31415", false},
        {L"/lib/steamapps/common/Vanteon", L"/lib/steamapps/compatdata/31415/pfx/drive_c", false},
        {L"/lib/steamapps/games/Vanteon", L"/lib/steamapps/compatdata/31415/pfx", false},
        {L"/Vanteon", L"/compatdata/1/pfx", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.game) + L" | " + c.prefix));
        EXPECT_EQ(IsProtonPrefixBeside(c.game, c.prefix), c.beside);
    }
}

TEST(SteamLayout, TheFoldersOfALibrary) {
    // The library is given here without a closing backslash and in the next line with one; both
    // must give a single separator before steamapps.
    EXPECT_EQ(SteamGameFolder(L"L:", L"Vanteon"), L"L:\\steamapps\\common\\Vanteon");
    EXPECT_EQ(ProtonPrefixFolder(L"L:\\", L"31415"), L"L:\\steamapps\\compatdata\\31415\\pfx");
    // Starts from a folder inside compatdata, where only pfx is left to add.
    EXPECT_EQ(ProtonPrefixIn(CompatDataFolder(L"L:") + L"\\7"), L"L:\\steamapps\\compatdata\\7\\pfx");
}

}  // namespace
}  // namespace vt4
