// Finding the game folder in the current directory and in Wine prefixes laid
// out as Wine, Steam, Lutris and Bottles lay them out, below a home folder of
// the test's own.
#include "discovery/game_discovery.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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
    EXPECT_EQ(ParseLibraryFolders("\"LibraryFolders\"\r\n{\r\n// the first library\r\n"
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
    const std::string game = "steamapps/compatdata/2981350/pfx/drive_c/Program Files (x86)/Brasswick Releases/" + kRelease;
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
TEST_F(DiscoveryTest, LooksForTheReleaseFolderThreeLevelsDeepOutsideWindows) {
    const struct {
        std::string folder;
        bool found;
    } cases[] = {
        {"drive_c/Program Files/Brasswick Releases/" + kRelease, true},
        {"drive_c/" + kRelease, true},
        {"drive_c/Games/VANTEON HIRELINGS - brasswick gearbale", true},
        {"drive_c/users/pilot/" + kRelease, true},
        {"drive_c/users/pilot/Games/" + kRelease, false},  // four levels down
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
    PutGame(home_, ".var/app/com.valvesoftware.Steam/.local/share/Steam/steamapps/compatdata/7/pfx/drive_c/" + kRelease);
    PutGame(home_, "Games/vanteon/drive_c/" + kRelease);
    PutGame(home_, ".local/share/bottles/bottles/Vanteon/drive_c/" + kRelease);
    PutGame(home_, ".var/app/com.usebottles.bottles/data/bottles/bottles/V4/drive_c/" + kRelease);

    const std::vector<FoundGame> games = FindGames(inputs_);
    ASSERT_EQ(games.size(), 6u);
    EXPECT_TRUE(games[0].inCurrentDirectory);
    EXPECT_EQ(DescribePlace(games[0]), L"the current directory");
    const PrefixOrigin origins[] = {PrefixOrigin::WinePrefixVariable, PrefixOrigin::SteamFlatpak,
                                    PrefixOrigin::Lutris, PrefixOrigin::Bottles, PrefixOrigin::BottlesFlatpak};
    for (std::size_t i = 1; i < games.size(); ++i)
        EXPECT_EQ(games[i].prefix.origin, origins[i - 1]) << Narrow(games[i].folder);
    EXPECT_EQ(games[1].folder, Real(home_ / (".wine/drive_c/Games/" + kRelease)));

    // Without HOME only the current directory and WINEPREFIX are searched.
    inputs_.home.clear();
    EXPECT_EQ(FindGames(inputs_).size(), 2u);
}

TEST_F(DiscoveryTest, FindsNothingWhereNothingIs) {
    WriteText(home_ / ".wine/drive_c/windows/system32/x.dll", "x");
    WriteText(home_ / ".local/share/Steam/steamapps/libraryfolders.vdf", "\"libraryfolders\" { \"0\" { \"path\" \"/no/such/library\" } }");
    EXPECT_TRUE(FindGames(inputs_).empty());
}

}  // namespace
}  // namespace vt4
