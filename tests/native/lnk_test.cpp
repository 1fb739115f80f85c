// The POSIX backend's shortcuts: read back by lnkinfo (liblnk), an independent
// reader of the Shell Link format, and the backend's file handling.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>

#include "gamecfg/shortcut.h"
#include "platform/shortcuts.h"
#include "tests/support/link_reader.h"
#include "tests/support/shortcut_support.h"
#include "tests/support/test_support.h"

namespace vt4 {
namespace {

using platform::ShortcutError;
using platform::ShortcutFields;
using test::Exists;
using test::Narrow;
using test::ReadText;
using test::TempDir;
using test::WriteText;

bool HaveLnkinfo() { return std::system("command -v lnkinfo >/dev/null 2>&1") == 0; }

std::string ShellQuote(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// lnkinfo's "name : value" lines, by name; empty when it rejects the file.
std::map<std::string, std::string> Lnkinfo(const std::wstring& path) {
    std::map<std::string, std::string> fields;
    const std::string command = "LC_ALL=C.UTF-8 lnkinfo " + ShellQuote(Narrow(path)) + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return fields;
    std::string output;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
    if (::pclose(pipe) != 0) return {};
    std::size_t start = 0;
    while (start < output.size()) {
        std::size_t end = output.find('\n', start);
        if (end == std::string::npos) end = output.size();
        const std::string line = output.substr(start, end - start);
        start = end + 1;
        const std::size_t colon = line.find(": ");
        if (colon == std::string::npos) continue;
        std::string name = line.substr(0, colon);
        name.erase(0, name.find_first_not_of('\t'));
        name.erase(name.find_last_not_of(" \t") + 1);
        fields.emplace(name, line.substr(colon + 2));
    }
    return fields;
}

struct LnkinfoCase {
    const char* name;
    ShortcutFields fields;
    ShortcutFields shown;  // the fields as a Windows program finds them
};

void PrintTo(const LnkinfoCase& c, std::ostream* os) { *os << c.name; }

class LnkinfoTest : public ::testing::TestWithParam<LnkinfoCase> {
protected:
    TempDir dir_;
};

TEST_P(LnkinfoTest, FindsEveryField) {
    if (!HaveLnkinfo()) GTEST_SKIP() << "lnkinfo (liblnk-utils) is not installed";
    const std::wstring link = dir_ / "test.lnk";
    ASSERT_EQ(platform::WriteShortcut(link, GetParam().fields), ShortcutError::None);
    const ShortcutFields& fields = GetParam().shown;

    const auto info = Lnkinfo(link);
    ASSERT_FALSE(info.empty()) << "lnkinfo rejected the file";
    EXPECT_EQ(info.at("Local path"), Narrow(fields.target));
    EXPECT_EQ(info.at("Command line arguments"), Narrow(fields.arguments));
    EXPECT_EQ(info.at("Working directory"), Narrow(fields.workingDirectory));
    EXPECT_EQ(info.at("Icon location"), Narrow(fields.iconPath));
    EXPECT_EQ(info.at("Icon index"), std::to_string(fields.iconIndex));
    EXPECT_EQ(info.at("Description"), Narrow(fields.description));
    EXPECT_EQ(info.count("Relative path"), 0u);
    EXPECT_EQ(info.at("Hot Key value"), "0");
}

ShortcutFields Windowed(const std::wstring& folder, const std::wstring& exe, int iconIndex = 0) {
    return {exe, L"-window", folder, exe, iconIndex, L"Vanteon 4: Hirelings (windowed)", L""};
}

INSTANTIATE_TEST_SUITE_P(
    Paths, LnkinfoTest,
    ::testing::Values(LnkinfoCase{"WindowsDrive", Windowed(L"Z:\\tmp\\game\\", L"Z:\\tmp\\game\\VT4Hire.exe"),
                                  Windowed(L"Z:\\tmp\\game\\", L"Z:\\tmp\\game\\VT4Hire.exe")},
                      // A Linux path, with the shortcut in no prefix: on Wine's drive Z:.
                      LnkinfoCase{
                          "LinuxFolder",
                          Windowed(L"/home/u/.wine/drive_c/Games/VT4", L"/home/u/.wine/drive_c/Games/VT4\\VT4Hire.exe"),
                          Windowed(L"Z:\\home\\u\\.wine\\drive_c\\Games\\VT4",
                                   L"Z:\\home\\u\\.wine\\drive_c\\Games\\VT4\\VT4Hire.exe")},
                      // Not plain ASCII: the target's UTF-16 copy in the link information.
                      LnkinfoCase{"NonAscii",
                                  Windowed(L"C:\\Spiele\\S\u00f6ldner \u65e5\u672c",
                                           L"C:\\Spiele\\S\u00f6ldner \u65e5\u672c\\VT4Hire.exe", 2),
                                  Windowed(L"C:\\Spiele\\S\u00f6ldner \u65e5\u672c",
                                           L"C:\\Spiele\\S\u00f6ldner \u65e5\u672c\\VT4Hire.exe", 2)}),
    [](const auto& info) { return std::string(info.param.name); });

// A folder in no Wine prefix: Wine's drive Z: stands for /, and the shortcut
// names the game there.
TEST(LnkinfoWindowed, ReadsTheShortcutOfALinuxGameFolderOnDriveZ) {
    if (!HaveLnkinfo()) GTEST_SKIP() << "lnkinfo (liblnk-utils) is not installed";
    TempDir dir;
    const std::wstring game = dir / "Vanteon 4 Hirelings";
    std::filesystem::create_directories(std::filesystem::path(game));
    std::wstring error;
    ASSERT_TRUE(test::CreateShortcutIn(game, WindowedShortcutName, error)) << Narrow(error);

    const auto info = Lnkinfo(game + L"/" + WindowedShortcutName);
    ASSERT_FALSE(info.empty());
    const std::string onZ = Narrow(test::SeenOnDriveZ(game));
    EXPECT_EQ(onZ.substr(0, 3), "Z:\\");
    EXPECT_EQ(onZ.find('/'), std::string::npos);
    EXPECT_EQ(info.at("Local path"), onZ + "\\VT4Hire.exe");
    EXPECT_EQ(info.at("Working directory"), onZ);
    EXPECT_EQ(info.at("Command line arguments"), "-window");
    EXPECT_EQ(info.at("Icon location"), onZ + "\\VT4Hire.exe");
    EXPECT_EQ(info.at("Description"), "Vanteon 4: Hirelings (windowed)");
}

// ---- The backend's file handling ---------------------------------------------------

class PosixShortcutTest : public ::testing::Test {
protected:
    std::wstring Link() const { return dir_ / "game.lnk"; }
    std::wstring Temp() const { return dir_ / "game.lnk.vt4patch-new"; }
    ShortcutFields fields_ = Windowed(L"C:\\game", L"C:\\game\\VT4Hire.exe");
    TempDir dir_;
};

TEST_F(PosixShortcutTest, ReadOnlyShortcutIsLeftAlone) {
    WriteText(Link(), "old");
    ::chmod(Narrow(Link()).c_str(), 0444);
    EXPECT_EQ(platform::WriteShortcut(Link(), fields_), ShortcutError::Save);
    EXPECT_EQ(ReadText(Link()), "old");
    EXPECT_FALSE(Exists(Temp()));
}

TEST_F(PosixShortcutTest, LeftoverTemporaryFileIsReplaced) {
    WriteText(Temp(), std::string(100000, 'x'));
    ASSERT_EQ(platform::WriteShortcut(Link(), fields_), ShortcutError::None);
    EXPECT_FALSE(Exists(Temp()));
    EXPECT_LT(ReadText(Link()).size(), 1000u);
}

TEST_F(PosixShortcutTest, FolderInTheWayFailsWithoutLeftovers) {
    std::filesystem::create_directories(std::filesystem::path(Link()));
    EXPECT_EQ(platform::WriteShortcut(Link(), fields_), ShortcutError::Save);
    EXPECT_FALSE(Exists(Temp()));
}

TEST_F(PosixShortcutTest, TextTooLongForTheFormatWritesNothing) {
    // Strings are counted in 16 bits; a longer one is refused, not cut.
    fields_.description.assign(65536, L'd');
    EXPECT_EQ(platform::WriteShortcut(Link(), fields_), ShortcutError::Save);
    EXPECT_FALSE(Exists(Link()));
    fields_.description.pop_back();
    EXPECT_EQ(platform::WriteShortcut(Link(), fields_), ShortcutError::None);
}

TEST_F(PosixShortcutTest, FolderSpelledInAnotherCaseIsFound) {
    // As on Windows, a folder name matches whatever its letter case; the file
    // lands in the existing folder, not in a new one.
    std::filesystem::create_directories(std::filesystem::path(dir_ / "Game"));
    ASSERT_EQ(platform::WriteShortcut(dir_ / "GAME/x.lnk", fields_), ShortcutError::None);
    EXPECT_TRUE(Exists(dir_ / "Game/x.lnk"));
}

}  // namespace
}  // namespace vt4
