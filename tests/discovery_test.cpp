// Finding the game folder in the current directory and in Wine prefixes laid
// out as Wine, Steam, Lutris and Bottles lay them out, below a home folder of
// the test's own.
#include "discovery/game_discovery.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "discovery/heroic_configs.h"
#include "discovery/steam_libraries.h"
#include "platform/real_path.h"
#include "tests/support/test_support.h"

namespace vt4 {
namespace {

using test::Narrow;
using test::TempDir;
using test::WriteText;

const std::string kRelease = "Vanteon Hirelings - Brasswick Gearbale";

// A game folder: all that discovery looks at is the executable.
void PutGame(const TempDir& dir, const std::string& folder) {
    WriteText(dir / (folder.empty() ? "VT4Hire.exe" : folder + "/VT4Hire.exe"), "MZ");
}

std::wstring Real(const std::wstring& path) {
    std::wstring real;
    EXPECT_TRUE(platform::RealPath(path, real)) << Narrow(path);
    return real;
}

// The vdf text of Steam's library list naming `libraries`, as Steam writes it
// (backslashes doubled).
std::string LibraryList(const std::vector<std::wstring>& libraries) {
    std::string text = "\"libraryfolders\"\n{\n";
    for (std::size_t i = 0; i < libraries.size(); ++i) {
        std::string path;
        for (const char c : Narrow(libraries[i])) path += c == '\\' ? std::string("\\\\") : std::string(1, c);
        text += "\t\"" + std::to_string(i) + "\"\n\t{\n\t\t\"path\"\t\t\"" + path +
                "\"\n\t\t\"label\"\t\t\"\"\n\t\t\"apps\"\n\t\t{\n\t\t\t\"2981350\"\t\t\"1534\"\n\t\t}\n\t}\n";
    }
    return text + "}\n";
}

class DiscoveryTest : public ::testing::Test {
protected:
    DiscoveryTest() {
        inputs_.home = home_.path();
        inputs_.currentDirectory = elsewhere_.path();
    }
    std::vector<std::wstring> Folders() {
        std::vector<std::wstring> folders;
        for (const FoundGame& game : FindGames(inputs_)) folders.push_back(game.folder);
        return folders;
    }
    TempDir home_, elsewhere_;
    GameSearchInputs inputs_;
};

TEST(SteamLibraryList, ReadsCurrentAndOlderLayoutsWithEscapesAndComments) {
    EXPECT_EQ(ParseLibraryFolders("\"libraryfolders\"\n{\n\t\"contentstatsid\"\t\"-8\"\n"
                                  "\t\"0\"\n\t{\n\t\t\"path\"\t\t\"/home/pilot/.local/share/Steam\"\n"
                                  "\t\t\"apps\"\n\t\t{\n\t\t\t\"228980\"\t\t\"1\"\n\t\t}\n\t}\n"
                                  "\t\"1\"\n\t{\n\t\t\"path\"\t\t\"/mnt/games/Steam \\\"B\\\"\"\n\t}\n}\n"),
              (std::vector<std::wstring>{L"/home/pilot/.local/share/Steam", L"/mnt/games/Steam \"B\""}));
    // Older clients: numbered keys of the outer block hold the paths.
    EXPECT_EQ(
        ParseLibraryFolders("\"LibraryFolders\"\r\n{\r\n// the first library\r\n"
                            "\t\"TimeNextStatsReport\"\t\"1700000000\"\r\n\t\"1\"\t\"D:\\\\SteamLibrary\"\r\n}\r\n"),
        (std::vector<std::wstring>{L"D:\\SteamLibrary"}));
    EXPECT_TRUE(ParseLibraryFolders("").empty());
    EXPECT_TRUE(ParseLibraryFolders("\"libraryfolders\" { \"0\" { \"path\"").empty());
}

// The prefix in the second library that Steam's list names is found, as the
// Windows setup program's default folder inside it.
TEST_F(DiscoveryTest, FindsTheGameInASteamPrefixOfASecondLibrary) {
    TempDir library;
    const std::wstring steam = home_ / ".local/share/Steam";
    WriteText(steam + L"/steamapps/libraryfolders.vdf", LibraryList({steam, library.path()}));
    const std::string game =
        "steamapps/compatdata/2981350/pfx/drive_c/Program Files (x86)/Brasswick Releases/" + kRelease;
    PutGame(library, game);

    const std::vector<FoundGame> games = FindGames(inputs_);
    ASSERT_EQ(games.size(), 1u);
    EXPECT_EQ(games[0].folder, Real(library / game));
    EXPECT_EQ(games[0].prefix.origin, PrefixOrigin::Steam);
    EXPECT_EQ(games[0].prefix.appId, L"2981350");
    EXPECT_EQ(games[0].prefix.path, Real(library / "steamapps/compatdata/2981350/pfx"));
    EXPECT_EQ(DescribePlace(games[0]), L"the Steam prefix " + games[0].prefix.path + L" (app 2981350)");
}

// Which folders inside a prefix count.
// What the console's search and the setup window's share: where the release
// installs itself below a Program Files folder, and what counts as the game.
TEST(GameFolder, TheReleasesOwnFolderAndTheExecutableAsAFile) {
    EXPECT_EQ(DefaultReleaseFolder(L"C:\\Program Files (x86)"),
              L"C:\\Program Files (x86)\\Brasswick Releases\\Vanteon Hirelings - Brasswick Gearbale");
    TempDir dir;
    PutGame(dir, "game");
    WriteText(dir / "impostor/VT4Hire.exe/x", "x");
    EXPECT_TRUE(HoldsGame(dir / "game"));
    EXPECT_FALSE(HoldsGame(dir / "impostor"));
    EXPECT_FALSE(HoldsGame(dir / "none"));
}

TEST_F(DiscoveryTest, LooksForTheReleaseFolderFourLevelsDeepOutsideWindows) {
    const struct {
        std::string folder;
        bool found;
    } cases[] = {
        {"drive_c/Program Files/Brasswick Releases/" + kRelease, true},
        {"drive_c/" + kRelease, true},
        {"drive_c/Games/VANTEON HIRELINGS - brasswick gearbale", true},
        {"drive_c/users/pilot/" + kRelease, true},
        {"drive_c/users/pilot/Games/" + kRelease, true},             // four levels down
        {"drive_c/users/pilot/Games/Brasswick/" + kRelease, false},  // five
        {"drive_c/windows/" + kRelease, false},
        {"drive_c/Games/Vanteon Hirelings", false},  // another name
    };
    for (const auto& c : cases) {
        TempDir prefix;
        PutGame(prefix, c.folder);
        const std::vector<std::wstring> found = GameFoldersInPrefix(prefix.path());
        if (c.found) {
            ASSERT_EQ(found.size(), 1u) << c.folder;
            EXPECT_EQ(found[0], Real(prefix / c.folder)) << c.folder;
        } else {
            EXPECT_TRUE(found.empty()) << c.folder;
        }
    }
    // A folder of that name without the executable, or with a folder in its
    // place, is not the game.
    TempDir prefix;
    WriteText(prefix / ("drive_c/" + kRelease + "/readme.txt"), "x");
    WriteText(prefix / ("drive_c/Games/" + kRelease + "/VT4Hire.exe/x"), "x");
    EXPECT_TRUE(GameFoldersInPrefix(prefix.path()).empty());
}

// Every kind of prefix, found in the order of the search; a prefix reached
// twice (WINEPREFIX naming ~/.wine) counts once.
TEST_F(DiscoveryTest, SearchesEveryPlaceInOrderAndCountsEachFolderOnce) {
    PutGame(elsewhere_, "");
    inputs_.winePrefix = home_ / ".wine";
    PutGame(home_, ".wine/drive_c/Games/" + kRelease);
    PutGame(home_,
            ".var/app/com.valvesoftware.Steam/.local/share/Steam/steamapps/compatdata/7/pfx/drive_c/" + kRelease);
    PutGame(home_, "Games/vanteon/drive_c/" + kRelease);
    PutGame(home_, ".local/share/bottles/bottles/Vanteon/drive_c/" + kRelease);
    PutGame(home_, ".var/app/com.usebottles.bottles/data/bottles/bottles/V4/drive_c/" + kRelease);

    const std::vector<FoundGame> games = FindGames(inputs_);
    ASSERT_EQ(games.size(), 6u);
    EXPECT_TRUE(games[0].inCurrentDirectory);
    EXPECT_EQ(DescribePlace(games[0]), L"the current directory");
    const PrefixOrigin origins[] = {PrefixOrigin::WinePrefixVariable, PrefixOrigin::SteamFlatpak, PrefixOrigin::Lutris,
                                    PrefixOrigin::Bottles, PrefixOrigin::BottlesFlatpak};
    for (std::size_t i = 1; i < games.size(); ++i)
        EXPECT_EQ(games[i].prefix.origin, origins[i - 1]) << Narrow(games[i].folder);
    EXPECT_EQ(games[1].folder, Real(home_ / (".wine/drive_c/Games/" + kRelease)));

    // Without HOME only the current directory and WINEPREFIX are searched.
    inputs_.home.clear();
    EXPECT_EQ(FindGames(inputs_).size(), 2u);
}

// A game that Steam installed lies in steamapps/common/<installdir> of a
// library, named by the library's app manifest; its prefix lies beside it.
TEST_F(DiscoveryTest, FindsASteamCopyWithTheProtonPrefixBesideIt) {
    TempDir library;
    const std::wstring steam = home_ / "snap/steam/common/.local/share/Steam";
    WriteText(steam + L"/steamapps/libraryfolders.vdf", LibraryList({steam, library.path()}));
    WriteText(library / "steamapps/appmanifest_2981350.acf",
              "\"AppState\"\n{\n\t\"appid\"\t\t\"2981350\"\n\t\"installdir\"\t\t\"Vanteon Hirelings\"\n}\n");
    // Another game's manifest, and one whose folder does not hold the game.
    WriteText(library / "steamapps/appmanifest_10.acf", "\"AppState\" { \"appid\" \"10\" \"installdir\" \"Other\" }");
    WriteText(library / "steamapps/common/Other/other.exe", "MZ");
    PutGame(library, "steamapps/common/Vanteon Hirelings");
    WriteText(library / "steamapps/compatdata/2981350/pfx/user.reg", "WINE REGISTRY Version 2\n");
    WriteText(library / "steamapps/compatdata/2981350/pfx/drive_c/windows/win.ini", "");

    std::vector<FoundGame> games = FindGames(inputs_);
    ASSERT_EQ(games.size(), 1u);
    const std::wstring pfx = Real(library / "steamapps/compatdata/2981350/pfx");
    EXPECT_EQ(games[0].folder, Real(library / "steamapps/common/Vanteon Hirelings"));
    EXPECT_EQ(games[0].steamLibrary, Real(library.path()));
    EXPECT_EQ(games[0].prefix.origin, PrefixOrigin::SteamSnap);
    EXPECT_EQ(PrefixBeside(games[0]), pfx);
    EXPECT_EQ(DescribePlace(games[0]),
              L"the snap Steam library " + Real(library.path()) + L" (app 2981350, prefix " + pfx + L")");

    // Named by the user, the folder is known as the same copy.
    FoundGame copy;
    ASSERT_TRUE(FindLauncherCopyOf(library / "steamapps/common/Vanteon Hirelings", inputs_, copy));
    EXPECT_EQ(PrefixBeside(copy), pfx);
    EXPECT_FALSE(FindLauncherCopyOf(library / "steamapps/common/Other", inputs_, copy));

    // Run from inside it, it is the current directory's game and keeps its prefix.
    inputs_.currentDirectory = library / "steamapps/common/Vanteon Hirelings";
    games = FindGames(inputs_);
    ASSERT_EQ(games.size(), 1u);
    EXPECT_TRUE(games[0].inCurrentDirectory);
    EXPECT_EQ(PrefixBeside(games[0]), pfx);
    EXPECT_EQ(DescribePlace(games[0]), L"the current directory, the snap Steam library " + Real(library.path()) +
                                           L" (app 2981350, prefix " + pfx + L")");
}

// A game added to Steam as a non-Steam game: the shortcut in a user's
// shortcuts.vdf names its program, and Proton's prefix carries the
// shortcut's id. Before the game's first start there is no prefix yet.
TEST_F(DiscoveryTest, FindsANonSteamGameThroughItsShortcut) {
    TempDir games;
    PutGame(games, "Vanteon Hirelings");
    const std::string exe = "\"" + Narrow(games / "Vanteon Hirelings/VT4Hire.exe") + "\"";
    std::string vdf(
        "\0shortcuts\0\0"
        "0\0\x02"
        "appid\0\x36\x1b\x19\xaa",
        25);
    vdf += std::string(
               "\x01"
               "Exe\0",
               5) +
           exe + std::string("\0\x08\x08\x08", 4);
    const std::wstring steam = home_ / ".local/share/Steam";
    WriteText(steam + L"/userdata/1234/config/shortcuts.vdf", vdf);
    WriteText(steam + L"/steamapps/libraryfolders.vdf", LibraryList({steam}));

    std::vector<FoundGame> found = FindGames(inputs_);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_TRUE(found[0].steamShortcut);
    EXPECT_EQ(found[0].folder, Real(games / "Vanteon Hirelings"));
    EXPECT_EQ(found[0].prefix.appId, L"2853772086");
    EXPECT_EQ(PrefixBeside(found[0]), L"");
    EXPECT_EQ(DescribePlace(found[0]), L"a non-Steam game in Steam (shortcut 2853772086, no Proton prefix yet)");

    WriteText(steam + L"/steamapps/compatdata/2853772086/pfx/drive_c/x.txt", "");
    found = FindGames(inputs_);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(PrefixBeside(found[0]), Real(steam + L"/steamapps/compatdata/2853772086/pfx"));
}

// The shortcut's prefix is the one in the first of the installation's
// libraries that has it made, whichever libraries come after.
TEST_F(DiscoveryTest, AShortcutsPrefixIsTheFirstLibrarysThatHasIt) {
    TempDir games, first, second, third;
    PutGame(games, "Vanteon Hirelings");
    const std::string exe = "\"" + Narrow(games / "Vanteon Hirelings/VT4Hire.exe") + "\"";
    std::string vdf(
        "\0shortcuts\0\0"
        "0\0\x02"
        "appid\0\x36\x1b\x19\xaa",
        25);
    vdf += std::string(
               "\x01"
               "Exe\0",
               5) +
           exe + std::string("\0\x08\x08\x08", 4);
    const std::wstring steam = home_ / ".local/share/Steam";
    WriteText(steam + L"/userdata/1234/config/shortcuts.vdf", vdf);
    WriteText(steam + L"/steamapps/libraryfolders.vdf",
              LibraryList({steam, first.path(), second.path(), third.path()}));
    // Begun but never made (no drive_c) in the first, made in the second and third.
    WriteText(first / "steamapps/compatdata/2853772086/pfx/user.reg", "");
    WriteText(second / "steamapps/compatdata/2853772086/pfx/drive_c/x.txt", "");
    WriteText(third / "steamapps/compatdata/2853772086/pfx/drive_c/x.txt", "");

    std::vector<FoundGame> found = FindGames(inputs_);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(PrefixBeside(found[0]), Real(second / "steamapps/compatdata/2853772086/pfx"));
}

// Lutris names each game's prefix in its settings, wherever it lies; Bottles
// may keep its bottles in a folder of the user's choice.
TEST_F(DiscoveryTest, FindsLutrisAndBottlesPrefixesNamedInTheirSettings) {
    TempDir elsewhere;
    PutGame(elsewhere, "lutris-vt4/drive_c/Games/" + kRelease);
    PutGame(elsewhere, "bottles/V4/drive_c/" + kRelease);
    WriteText(home_ / ".config/lutris/games/vanteon-4-1700000000.yml",
              "game:\n  exe: VT4Hire.exe\n  prefix: " + Narrow(elsewhere / "lutris-vt4") + "\nwine: {}\n");
    WriteText(home_ / ".config/lutris/games/broken.yml", "game:\n  prefix: /no/such/prefix\n");
    WriteText(home_ / ".local/share/bottles/data.yml", "custom_bottles_path: " + Narrow(elsewhere / "bottles") + "\n");

    const std::vector<FoundGame> games = FindGames(inputs_);
    ASSERT_EQ(games.size(), 2u);
    EXPECT_EQ(games[0].prefix.origin, PrefixOrigin::Lutris);
    EXPECT_EQ(games[0].prefix.path, Real(elsewhere / "lutris-vt4"));
    EXPECT_EQ(games[1].prefix.origin, PrefixOrigin::Bottles);
    EXPECT_EQ(games[1].prefix.path, Real(elsewhere / "bottles/V4"));
}

// Which of several games a command takes without a folder named.
TEST(ChooseGame, TheCurrentDirectoryThenWinePrefixElseNone) {
    auto game = [](bool here, PrefixOrigin origin) {
        FoundGame g;
        g.folder = L"/g";
        g.inCurrentDirectory = here;
        g.prefix.path = L"/p";
        g.prefix.origin = origin;
        return g;
    };
    const FoundGame cwd = game(true, PrefixOrigin::HomeWine), wine = game(false, PrefixOrigin::WinePrefixVariable),
                    steam = game(false, PrefixOrigin::Steam), lutris = game(false, PrefixOrigin::Lutris);
    const struct {
        std::vector<FoundGame> games;
        int chosen;
    } cases[] = {
        {{}, -1},           {{steam}, 0}, {{cwd, wine, steam}, 0}, {{steam, wine, lutris}, 1}, {{steam, lutris}, -1},
        {{wine, wine}, -1},
    };
    for (const auto& c : cases) EXPECT_EQ(ChooseGame(c.games), c.chosen) << c.games.size();
}

// A path as a JSON string's text, backslashes escaped as Heroic writes them.
std::string JsonPath(const std::wstring& path) {
    std::string text;
    for (const char c : Narrow(path)) text += c == '\\' ? std::string("\\\\") : std::string(1, c);
    return text;
}

// Heroic keeps GOG games in its own store list and Epic games in its
// Legendary configuration; each game's prefix is the one its settings name,
// or the one named after the game below the default prefix folder.
TEST_F(DiscoveryTest, FindsHeroicCopiesWithTheirPrefixes) {
    PutGame(home_, "Games/Heroic/Vanteon 4 Hirelings");
    WriteText(home_ / "Games/Heroic/Prefixes/default/Vanteon 4 Hirelings/drive_c/windows/win.ini", "");
    WriteText(home_ / ".config/heroic/gog_store/installed.json",
              "{\"installed\": [{\"platform\": \"windows\", \"appName\": \"1207658930\", \"install_path\": \"" +
                  JsonPath(home_ / "Games/Heroic/Vanteon 4 Hirelings") +
                  "\", \"is_dlc\": false}, {\"appName\": \"42\", \"install_path\": \"/no/such/game\"}]}");
    WriteText(home_ / ".config/heroic/config.json",
              "{\"defaultSettings\": {\"winePrefix\": \"~/Games/Heroic/Prefixes/default\"}, \"version\": \"v0\"}");
    // Flatpak Heroic, an Epic game whose own settings name its prefix.
    TempDir epic;
    PutGame(epic, "VanteonEpic");
    WriteText(epic / "own-prefix/drive_c/windows/win.ini", "");
    const std::wstring flatpak = home_ / ".var/app/com.heroicgameslauncher.hgl/config";
    WriteText(flatpak + L"/legendary/installed.json",
              "{\"Falcon\": {\"app_name\": \"Falcon\", \"title\": \"Vanteon 4\", \"install_path\": \"" +
                  JsonPath(epic / "VanteonEpic") + "\"}}");
    WriteText(flatpak + L"/heroic/GamesConfig/Falcon.json",
              "{\"Falcon\": {\"winePrefix\": \"" + JsonPath(epic / "own-prefix") + "\"}, \"version\": \"v0\"}");

    const std::vector<FoundGame> games = FindGames(inputs_);
    ASSERT_EQ(games.size(), 2u);
    const std::wstring gogPrefix = Real(home_ / "Games/Heroic/Prefixes/default/Vanteon 4 Hirelings");
    EXPECT_EQ(games[0].folder, Real(home_ / "Games/Heroic/Vanteon 4 Hirelings"));
    EXPECT_EQ(PrefixBeside(games[0]), gogPrefix);
    EXPECT_EQ(LauncherOf(games[0]), L"Heroic");
    EXPECT_EQ(DescribePlace(games[0]), L"Heroic (GOG, game 1207658930, prefix " + gogPrefix + L")");
    EXPECT_EQ(games[1].folder, Real(epic / "VanteonEpic"));
    EXPECT_EQ(DescribePlace(games[1]),
              L"Flatpak Heroic (Epic, game Falcon, prefix " + Real(epic / "own-prefix") + L")");

    // Named by the user, the folder is known as the same copy.
    FoundGame copy;
    ASSERT_TRUE(FindLauncherCopyOf(home_ / "Games/Heroic/Vanteon 4 Hirelings", inputs_, copy));
    EXPECT_EQ(PrefixBeside(copy), gogPrefix);
}

// What Heroic's settings files say, and nothing from text that is not laid
// out as Heroic writes it.
TEST(HeroicSettings, ReadsTheListsAndPrefixesAndNothingElse) {
    const auto gog = ReadHeroicInstalled(
        R"({"installed":[{"appName":"1","install_path":"/g/a"},{"appName":"2"},{"install_path":"/g/c"},)"
        R"({"appName":3,"install_path":"/g/d"},"text"]})",
        HeroicStore::Gog);
    ASSERT_EQ(gog.size(), 1u);
    EXPECT_EQ(gog[0].appName, L"1");
    EXPECT_EQ(gog[0].installPath, L"/g/a");
    const auto epic =
        ReadHeroicInstalled(R"({"A":{"app_name":"A","install_path":"/e/a","title":"T"},"B":[]})", HeroicStore::Epic);
    ASSERT_EQ(epic.size(), 1u);
    EXPECT_EQ(epic[0].title, L"T");
    for (const char* broken : {"", "{", "[]", "{\"installed\": {}}", "{\"installed\": [", "null", "\xff\xfe"})
        EXPECT_TRUE(ReadHeroicInstalled(broken, HeroicStore::Gog).empty()) << broken;
    EXPECT_TRUE(ReadHeroicInstalled("[1]", HeroicStore::Epic).empty());

    EXPECT_EQ(ReadHeroicGamePrefix(R"({"A":{"winePrefix":"/p/a"},"B":{"winePrefix":"/p/b"}})", L"B"), L"/p/b");
    EXPECT_EQ(ReadHeroicGamePrefix(R"({"A":{"winePrefix":7}})", L"A"), L"");
    EXPECT_EQ(ReadHeroicGamePrefix(R"({"A":"x"})", L"A"), L"");
    EXPECT_EQ(ReadHeroicDefaultPrefix(R"({"defaultSettings":{"winePrefix":"/home/u/P"}})"), L"/home/u/P");
    EXPECT_EQ(ReadHeroicDefaultPrefix(R"({"defaultSettings":[]})"), L"");
    EXPECT_EQ(ReadHeroicDefaultPrefix("{\"defaultSettings\":{\"winePrefix\":\"/a\"}"), L"");
}

TEST_F(DiscoveryTest, FindsNothingWhereNothingIs) {
    WriteText(home_ / ".wine/drive_c/windows/system32/x.dll", "x");
    WriteText(home_ / ".local/share/Steam/steamapps/libraryfolders.vdf",
              "\"libraryfolders\" { \"0\" { \"path\" \"/no/such/library\" } }");
    EXPECT_TRUE(FindGames(inputs_).empty());
}

}  // namespace
}  // namespace vt4
