// Setup programs started with a command line, each at its own screen dpi, and
// Play without the windowed shortcut.
#include <gtest/gtest.h>

#include <thread>

#include "tests/support/test_support.h"
#include "tests/window/expected.h"
#include "tests/window/game_folders.h"
#include "tests/window/layout_check.h"
#include "tests/window/window_driver.h"

namespace vt4::window_test {
namespace {

using namespace std::chrono_literals;

std::wstring Quoted(const std::wstring& path) { return L"\"" + path + L"\""; }

class SetupStart : public testing::Test {
protected:
    void TearDown() override {
        setup.Kill();
        SetLogPixels(96);
    }
    // Closes the window with its Close button; the program ends with 0.
    void CloseWindow() {
        setup.Click(Close);
        DWORD exitCode = 1;
        EXPECT_TRUE(setup.WaitForExit(exitCode));
        EXPECT_EQ(exitCode, 0u);
    }
    SetupWindow setup;
};

TEST_F(SetupStart, At120DpiTheLaterOfTwoOppositeSwitchesWins) {
    ASSERT_TRUE(SetLogPixels(120));
    const std::wstring folder = FreshGame(L"dpi-120");
    ASSERT_TRUE(
        setup.Start(L"--DIR " + Quoted(folder) + L" --hd-movies --no-hd-movies --no-hd-textures --hd-textures --vt5"));
    EXPECT_EQ(setup.Text(Folder), folder);
    EXPECT_EQ(setup.Text(Status), kFound);
    EXPECT_TRUE(setup.Ticked(Vt5));
    EXPECT_FALSE(setup.Ticked(FullCompany));
    EXPECT_FALSE(setup.Ticked(Movies));
    // Ticked as asked, though without bundle files it cannot be changed.
    EXPECT_TRUE(setup.Ticked(Textures));
    EXPECT_FALSE(setup.Enabled(Textures));
    ExpectLayout(setup, 120);
    Screenshot("layout-120dpi", setup.window());
    CloseWindow();
}

TEST_F(SetupStart, At144DpiTheInstallRecordPresetsWhatNoSwitchSays) {
    ASSERT_TRUE(SetLogPixels(144));
    // Another build beside a record: the refresh leaves the start-up choices.
    const std::wstring folder = FreshGame(L"dpi-144");
    ChangeExe(folder);
    test::WriteText(folder + L"\\vt4patch-install.ini", "hd_movies=0\r\nhd_textures=1\r\n");
    ASSERT_TRUE(setup.Start(L"--dir " + Quoted(folder) + L" --hd-textures --no-hd-textures"));
    EXPECT_EQ(setup.Text(Status), kWrongBuild);
    EXPECT_FALSE(setup.Ticked(Movies));    // the record
    EXPECT_FALSE(setup.Ticked(Textures));  // the later switch, over the record
    EXPECT_FALSE(setup.Ticked(Vt5));
    ExpectLayout(setup, 144);
    Screenshot("layout-144dpi", setup.window());
    CloseWindow();
}

TEST_F(SetupStart, PlayWithoutTheShortcutStartsTheGameInAWindow) {
    const std::wstring folder = FreshGame(L"play-exe");
    RunConsole(L"install --yes " + Quoted(folder));
    ASSERT_TRUE(DeleteFileW((folder + L"\\Vanteon 4 Hirelings (Windowed).lnk").c_str()));
    ASSERT_TRUE(setup.Start(L"--dir " + Quoted(folder)));
    ASSERT_EQ(setup.Text(Status), kInstalled);
    ASSERT_TRUE(setup.Enabled(Play));
    ASSERT_TRUE(CopyFileW(Paths.standIn.c_str(), (folder + L"\\VT4Hire.exe").c_str(), FALSE));
    setup.PostClick(Play);
    DWORD exitCode = 1;
    EXPECT_TRUE(setup.WaitForExit(exitCode));
    EXPECT_EQ(exitCode, 0u);
    const std::wstring record = folder + L"\\play-record.txt";
    ASSERT_TRUE(WaitUntil([&] { return test::Exists(record); }, 30s));
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(test::ReadText(record), Utf8(folder) + "\n-window\n");
}

}  // namespace
}  // namespace vt4::window_test
