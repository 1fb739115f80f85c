// The files of Steam, Lutris and Bottles that say where games and prefixes
// lie, read from texts and bytes as those programs write them.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "discovery/launcher_configs.h"
#include "discovery/steam_copies.h"
#include "discovery/steam_shortcuts.h"
#include "tests/support/steam_shortcuts_writer.h"

namespace vt4 {
namespace {

using Bytes = std::vector<unsigned char>;
using test::PutVdfText;
using test::ShortcutsVdf;

TEST(SteamShortcuts, ReadsEachShortcutsIdProgramAndFolder) {
    // The cast wraps the negative id modulo 2^32: 4294967296 - 1441195210 = 2853772086, the
    // unsigned number expected below, which also names the prefix folder.
    const Bytes vdf =
        ShortcutsVdf({{static_cast<std::uint32_t>(-1441195210), "\"/games/VT4/VT4Hire.exe\"", "\"/games/VT4/\""},
                      {std::nullopt, "\"/games/other/x.exe\"", "\"/games/other\""},
                      {12345, "/games/Vanteon Hirelings/VT4Hire.exe", ""}});
    const std::vector<SteamShortcut> shortcuts = ParseSteamShortcuts(vdf);
    // The one without an id has no prefix to find, so it is left out.
    ASSERT_EQ(shortcuts.size(), 2u);
    EXPECT_EQ(shortcuts[0].appId, 2853772086u);
    EXPECT_EQ(CompatDataName(shortcuts[0].appId), L"2853772086");
    // The quotes around a stored path are stripped, while the slash at the end of a folder stays.
    EXPECT_EQ(shortcuts[0].exe, L"/games/VT4/VT4Hire.exe");
    EXPECT_EQ(shortcuts[0].startDir, L"/games/VT4/");
    EXPECT_EQ(shortcuts[1].appId, 12345u);
    // A path stored without quotes is taken whole, blank included, and an empty folder is no
    // reason to drop the shortcut.
    EXPECT_EQ(shortcuts[1].exe, L"/games/Vanteon Hirelings/VT4Hire.exe");
    EXPECT_EQ(shortcuts[1].startDir, L"");
}

TEST(SteamShortcuts, DamagedFilesGiveWhatWasReadBeforeTheDamage) {
    const Bytes whole = ShortcutsVdf({{1, "\"/a/VT4Hire.exe\"", ""}, {2, "\"/b/VT4Hire.exe\"", ""}});
    const Bytes first = ShortcutsVdf({{1, "\"/a/VT4Hire.exe\"", ""}});
    // Cut anywhere inside the second shortcut: the first stays.
    for (std::size_t size = first.size() - 2; size < whole.size() - 2; size += 7) {
        // The last two bytes close the outer levels, so leaving them off both sizes makes the cuts
        // run from the start of the second shortcut to its end. The step of 7 samples the cuts.
        const std::vector<SteamShortcut> read = ParseSteamShortcuts(Bytes(whole.begin(), whole.begin() + size));
        ASSERT_EQ(read.size(), 1u) << size;
        EXPECT_EQ(read[0].appId, 1u);
    }
    Bytes unknownType = first;
    // Three bytes before the end is still inside the only shortcut. The length of a field of
    // unknown type can't be known, so the parser can't step over it to the shortcut's end, and an
    // unfinished shortcut is not returned.
    unknownType.insert(unknownType.end() - 3, {0x09, 'x', 0});
    EXPECT_TRUE(ParseSteamShortcuts(unknownType).empty());
    Bytes deep{0x00};
    PutVdfText(deep, "shortcuts");
    // Opens 100000 maps inside one another and closes none. A parser that called itself for each
    // level could use up the stack here.
    for (int i = 0; i < 100000; ++i) {
        deep.push_back(0x00);
        PutVdfText(deep, "0");
    }
    EXPECT_TRUE(ParseSteamShortcuts(deep).empty());
    EXPECT_TRUE(ParseSteamShortcuts(Bytes{}).empty());
    Bytes other{0x00};
    PutVdfText(other, "screenshots");
    EXPECT_TRUE(ParseSteamShortcuts(other).empty());
}

TEST(SteamAppManifests, ReadTheAppIdAndInstallFolder) {
    // Keys match in any letter case, and only those directly in AppState count: the installdir
    // inside UserConfig does not replace the outer one. Both keys are required, the id has to be a
    // number, and the folder has to be a plain name, since ".." or "../../elsewhere" would lead
    // out of the place where games lie.
    const struct {
        std::string acf;
        bool ok;
        std::wstring appId, installDir;
    } cases[] = {
        {"\"AppState\"\n{\n\t\"appid\"\t\t\"2981350\"\n\t\"name\"\t\t\"Vanteon 4\"\n"
         "\t\"installdir\"\t\t\"Vanteon Hirelings\"\n\t\"UserConfig\"\n\t{\n\t\t\"installdir\"\t\"x\"\n\t}\n}\n",
         true, L"2981350", L"Vanteon Hirelings"},
        {"\"AppState\" { \"InstallDir\" \"VT4\" \"AppID\" \"7\" }", true, L"7", L"VT4"},
        {"\"AppState\" { \"appid\" \"7\" }", false, L"", L""},
        {"\"AppState\" { \"appid\" \"x7\" \"installdir\" \"VT4\" }", false, L"", L""},
        {"\"AppState\" { \"appid\" \"7\" \"installdir\" \"..\" }", false, L"", L""},
        {"\"AppState\" { \"appid\" \"7\" \"installdir\" \"../../elsewhere\" }", false, L"", L""},
        {"", false, L"", L""},
    };
    for (const auto& c : cases) {
        SteamAppManifest app;
        EXPECT_EQ(ParseAppManifest(c.acf, app), c.ok) << c.acf;
        if (!c.ok) continue;
        EXPECT_EQ(app.appId, c.appId) << c.acf;
        EXPECT_EQ(app.installDir, c.installDir) << c.acf;
    }
}

TEST(LauncherSettings, LutrisGamePrefixAndBottlesCustomPath) {
    // Only the prefix in the game section counts; the one under wine has the same key and the same
    // indent.
    EXPECT_EQ(LutrisGamePrefix("game:\n  exe: /home/pilot/Games/vt4/drive_c/VT4/VT4Hire.exe\n"
                               "  prefix: /home/pilot/Games/vt4\nsystem: {}\nwine:\n  prefix: /not/this\n"),
              L"/home/pilot/Games/vt4");
    // The game section need not come first, and lines may end in CRLF. The quotes and the blanks
    // after them go, while the blank inside the name stays.
    EXPECT_EQ(LutrisGamePrefix("wine:\n  version: lutris-7\ngame:\r\n  arch: win64\r\n"
                               "  prefix: '/mnt/games/Vanteon 4'   \r\n"),
              L"/mnt/games/Vanteon 4");
    // The comment after the quoted value is dropped, and the ~ comes back unexpanded.
    EXPECT_EQ(LutrisGamePrefix("game:\n  prefix: \"~/Games/vt4\" # moved\n"), L"~/Games/vt4");
    EXPECT_EQ(LutrisGamePrefix("prefix: /top/level\ngame:\n  exe: x.exe\n"), L"");
    EXPECT_EQ(LutrisGamePrefix(""), L"");

    // Here the key has to stand at the top level, so the indented one under window is ignored. An
    // empty quoted value reads like a missing setting.
    EXPECT_EQ(BottlesCustomPath("custom_bottles_path: /mnt/bottles\nnotes: {}\n"), L"/mnt/bottles");
    EXPECT_EQ(BottlesCustomPath("window:\n  custom_bottles_path: /no\n"), L"");
    EXPECT_EQ(BottlesCustomPath("custom_bottles_path: ''\n"), L"");
}

}  // namespace
}  // namespace vt4
