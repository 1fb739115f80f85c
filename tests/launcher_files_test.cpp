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

namespace vt4 {
namespace {

using Bytes = std::vector<unsigned char>;

// Strings in this binary format carry no length and end at a zero byte, so the text must not hold
// a zero itself.
void Put(Bytes& out, const std::string& text) {
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
}
void PutString(Bytes& out, const std::string& name, const std::string& value) {
    out.push_back(0x01);
    Put(out, name);
    Put(out, value);
}
void PutInt(Bytes& out, const std::string& name, std::uint32_t value) {
    out.push_back(0x02);
    Put(out, name);
    // The lowest byte goes out first whatever the host's byte order: 12345 is 0x3039 and becomes
    // 39 30 00 00.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

struct Entry {
    // Without a value the field is left out of the file altogether, not written as 0.
    std::optional<std::int32_t> appId;
    std::string exe, startDir;
};

// shortcuts.vdf as Steam writes it: each shortcut with the fields of a
// current client, a tags block and a 64-bit field among them.
Bytes ShortcutsVdf(const std::vector<Entry>& entries) {
    Bytes out{0x00};
    Put(out, "shortcuts");
    for (std::size_t i = 0; i < entries.size(); ++i) {
        out.push_back(0x00);
        Put(out, std::to_string(i));
        // The cast keeps the 32 bits of a negative id, so -1441195210 is stored as 4294967296 -
        // 1441195210 = 2853772086.
        if (entries[i].appId) PutInt(out, "appid", static_cast<std::uint32_t>(*entries[i].appId));
        PutString(out, "AppName", "Vanteon 4");
        PutString(out, "Exe", entries[i].exe);
        PutString(out, "StartDir", entries[i].startDir);
        PutInt(out, "IsHidden", 0);
        out.push_back(0x07);
        Put(out, "LastPlayTime64");
        // A reader has to skip all eight bytes; one that took only four would go on at 0x11, which
        // is no field type used here.
        out.insert(out.end(), 8, 0x11);
        out.push_back(0x00);
        Put(out, "tags");
        PutString(out, "0", "favorite");
        // It comes after the real id, so a reader that ignored nesting would give each shortcut
        // the id 7.
        PutInt(out, "appid", 7);  // not the shortcut's own
        // The first byte closes the tags block, the second the shortcut.
        out.push_back(0x08);
        out.push_back(0x08);
    }
    out.push_back(0x08);
    out.push_back(0x08);
    return out;
}

TEST(SteamShortcuts, ReadsEachShortcutsIdProgramAndFolder) {
    const Bytes vdf = ShortcutsVdf({{-1441195210, "\"/games/VT4/VT4Hire.exe\"", "\"/games/VT4/\""},
                                    {std::nullopt, "\"/games/other/x.exe\"", "\"/games/other\""},
                                    {12345, "/games/Vanteon Hirelings/VT4Hire.exe", ""}});
    const std::vector<SteamShortcut> shortcuts = ParseSteamShortcuts(vdf);
    // The one without an id has no prefix to find, so it is left out.
    ASSERT_EQ(shortcuts.size(), 2u);
    EXPECT_EQ(shortcuts[0].appId, 2853772086u);
    EXPECT_EQ(CompatDataName(shortcuts[0].appId), L"2853772086");
    EXPECT_EQ(shortcuts[0].exe, L"/games/VT4/VT4Hire.exe");
    EXPECT_EQ(shortcuts[0].startDir, L"/games/VT4/");
    EXPECT_EQ(shortcuts[1].appId, 12345u);
    EXPECT_EQ(shortcuts[1].exe, L"/games/Vanteon Hirelings/VT4Hire.exe");
    EXPECT_EQ(shortcuts[1].startDir, L"");
}

TEST(SteamShortcuts, DamagedFilesGiveWhatWasReadBeforeTheDamage) {
    const Bytes whole = ShortcutsVdf({{1, "\"/a/VT4Hire.exe\"", ""}, {2, "\"/b/VT4Hire.exe\"", ""}});
    const Bytes first = ShortcutsVdf({{1, "\"/a/VT4Hire.exe\"", ""}});
    // Cut anywhere inside the second shortcut: the first stays.
    for (std::size_t size = first.size() - 2; size < whole.size() - 2; size += 7) {
        const std::vector<SteamShortcut> read = ParseSteamShortcuts(Bytes(whole.begin(), whole.begin() + size));
        ASSERT_EQ(read.size(), 1u) << size;
        EXPECT_EQ(read[0].appId, 1u);
    }
    Bytes unknownType = first;
    // Three bytes from the end is just before the shortcut's own closing byte. Reading stops at
    // the unknown type, and the unfinished shortcut is not reported.
    unknownType.insert(unknownType.end() - 3, {0x09, 'x', 0});
    EXPECT_TRUE(ParseSteamShortcuts(unknownType).empty());
    Bytes deep{0x00};
    Put(deep, "shortcuts");
    // These blocks open and never close; a reader that called itself for each level could use up
    // the stack.
    for (int i = 0; i < 100000; ++i) {
        deep.push_back(0x00);
        Put(deep, "0");
    }
    EXPECT_TRUE(ParseSteamShortcuts(deep).empty());
    EXPECT_TRUE(ParseSteamShortcuts(Bytes{}).empty());
    Bytes other{0x00};
    Put(other, "screenshots");
    EXPECT_TRUE(ParseSteamShortcuts(other).empty());
}

TEST(SteamAppManifests, ReadTheAppIdAndInstallFolder) {
    // Keys count in either letter case but only directly under AppState, so the nested installdir
    // "x" does not replace the real one. Both fields are required, "x7" is no id, and the folder
    // must be a single name: ".." or a path with slashes would lead elsewhere.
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
    // Only a prefix inside the game block counts; the one under wine comes later and must not win.
    EXPECT_EQ(LutrisGamePrefix("game:\n  exe: /home/pilot/Games/vt4/drive_c/VT4/VT4Hire.exe\n"
                               "  prefix: /home/pilot/Games/vt4\nsystem: {}\nwine:\n  prefix: /not/this\n"),
              L"/home/pilot/Games/vt4");
    EXPECT_EQ(LutrisGamePrefix("wine:\n  version: lutris-7\ngame:\r\n  arch: win64\r\n"
                               "  prefix: '/mnt/games/Vanteon 4'   \r\n"),
              L"/mnt/games/Vanteon 4");
    // The comment after the closing quote is dropped, and ~ is handed back unexpanded.
    EXPECT_EQ(LutrisGamePrefix("game:\n  prefix: \"~/Games/vt4\" # moved\n"), L"~/Games/vt4");
    EXPECT_EQ(LutrisGamePrefix("prefix: /top/level\ngame:\n  exe: x.exe\n"), L"");
    EXPECT_EQ(LutrisGamePrefix(""), L"");

    EXPECT_EQ(BottlesCustomPath("custom_bottles_path: /mnt/bottles\nnotes: {}\n"), L"/mnt/bottles");
    // Here it is the other way round: the key counts only at the top level.
    EXPECT_EQ(BottlesCustomPath("window:\n  custom_bottles_path: /no\n"), L"");
    EXPECT_EQ(BottlesCustomPath("custom_bottles_path: ''\n"), L"");
}

}  // namespace
}  // namespace vt4
