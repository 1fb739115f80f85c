// One setup program, started the way a person starts it from the game folder,
// taken through the folder states, a complete install, an update and an
// uninstall, the administrator prompt with its relaunch, and Play. The tests
// run in order on the same program: every start under Wine costs seconds.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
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

// The stand-in game program running from a folder of its own, as the game
// would be; ended when the value goes.
class RunningGame {
public:
    explicit RunningGame(const std::wstring& name) {
        const std::wstring program = EmptyFolder(name) + L"\\VT4Hire.exe";
        if (!CopyFileW(Paths.standIn.c_str(), program.c_str(), FALSE)) return;
        std::wstring commandLine = L"\"" + program + L"\" --wait";
        STARTUPINFOW startup = {};
        startup.cb = sizeof startup;
        if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                            &game_))
            game_ = {};
    }
    ~RunningGame() {
        if (!game_.hProcess) return;
        TerminateProcess(game_.hProcess, 0);
        WaitForSingleObject(game_.hProcess, 10000);
        CloseHandle(game_.hProcess);
        CloseHandle(game_.hThread);
    }
    RunningGame(const RunningGame&) = delete;
    RunningGame& operator=(const RunningGame&) = delete;
    bool started() const { return game_.hProcess != nullptr; }

private:
    PROCESS_INFORMATION game_ = {};
};

struct Reference {
    std::string output;
    test::Snapshot snapshot;
};

const std::wstring kInstalledIntro =
    L"The patch is installed.\n\n"
    L"\u2022 Windowed / borderless: Options > Video > Windowed (Alt+Enter switches)\n"
    L"\u2022 Direct3D 11 with per-pixel lighting and the upscaled textures: Ctrl+F10 in a mission switches the new "
    L"look off and back on\n"
    L"\u2022 Throttle Decay: Options > Game (off until you turn it on)";
const std::wstring kVt5Bullet =
    L"\n\u2022 Vanteon 5-style controls: new pilots get them automatically; for an existing pilot press DEFAULT in "
    L"Options > Controls, then OK";
const std::wstring kFullCompanyBullet =
    L"\n\u2022 Full company: campaign missions with lancemates take up to 7; the Secondary Lance needs a lance "
    L"commander";
const std::wstring kMoviesBullet =
    L"\n\u2022 Upscaled movies: the intros, campaign movies and menu loops play in high resolution";
const std::wstring kPressPlay = L"\n\nPress Play to start the game.";

// The console tells under its header what an update keeps from the install
// record and what its switches turn off; the window shows that in its boxes.
std::string WithoutConsoleUpdateNote(std::string output) {
    const std::size_t at = output.find("\nUpdate: keeps ");
    if (at != std::string::npos) output.erase(at + 1, output.find('\n', at + 1) - at);
    return output;
}

class SetupSession : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // What the console front end does with the same folder and choices.
        run = FreshGame(L"run");
        install.output = RunConsole(L"install --yes --vt5 --hd-movies " + Quoted(run));
        install.snapshot = ComparableSnapshot(run);
        // The console's update keeps what is installed unless told otherwise;
        // the window's update below unticks the controls and the movies.
        update.output = WithoutConsoleUpdateNote(
            RunConsole(L"install --yes --full-company --no-vt5 --no-hd-movies " + Quoted(run)));
        update.snapshot = ComparableSnapshot(run);
        uninstall.output = RunConsole(L"uninstall --yes " + Quoted(run));
        uninstall.snapshot = ComparableSnapshot(run);
        FreshGame(L"run");

        installed = FreshGame(L"installed");
        RunConsole(L"install --yes --vt5 --full-company " + Quoted(installed));
        play = FreshGame(L"play");
        RunConsole(L"install --yes " + Quoted(play));

        // Started from a game folder whose vt4hook.ini asks for the Vanteon 5
        // controls; the switches before the bare --dir do not count.
        discovered = FreshGame(L"discovered");
        test::WriteText(discovered + L"\\vt4hook.ini", "[controls]\r\nvt5=1\r\n");
        setup = std::make_unique<SetupWindow>();
        started = setup->Start(L"--full-company --dir", discovered);
    }
    static void TearDownTestSuite() {
        if (setup) setup->Kill();
        setup.reset();
    }
    void SetUp() override { ASSERT_TRUE(started && setup->Exists()) << "the setup window is not there"; }

    static bool WaitForStatus(const std::wstring& status) {
        return WaitUntil([&] { return setup->Text(Status) == status; }, 10s);
    }
    static void ChooseFolder(const std::wstring& folder, const std::wstring& status) {
        const bool sameStatus = setup->Text(Status) == status;
        setup->SetText(Folder, folder);
        // The refresh comes 400 ms later; wait for it when it shows nothing new.
        if (sameStatus) std::this_thread::sleep_for(1s);
        ASSERT_TRUE(WaitForStatus(status)) << Utf8(setup->Text(Status));
    }
    static void Tick(int id, bool ticked) {
        if (setup->Ticked(id) != ticked) setup->Click(id);
        ASSERT_EQ(setup->Ticked(id), ticked);
    }
    static std::string LogText() { return Utf8(setup->Text(Log)); }

    // Presses Install/Update and follows the run to its message box, which
    // is checked and answered.
    static void InstallAndExpect(const std::wstring& message, const Reference& reference,
                                 const std::string& screenshot) {
        setup->Click(Install);
        MessageBoxView box;
        ASSERT_TRUE(setup->WaitForMessageBox(box, 180s));
        EXPECT_EQ(box.caption, L"Installed");
        EXPECT_EQ(Utf8(box.text), Utf8(message));
        EXPECT_FALSE(box.hasYesNo);
        // The whole run is in the pane before the box shows.
        EXPECT_EQ(LogText(), WithCrLf(reference.output));
        Screenshot(screenshot, setup->window());
        ASSERT_TRUE(SetupWindow::Answer(box, IDOK));
        EXPECT_EQ(test::DiffSnapshots(reference.snapshot, ComparableSnapshot(run)), "");
    }

    // Posts a click on `button` and checks the Yes/No question it opens.
    static void ExpectQuestion(int button, const std::wstring& caption, const std::wstring& text, MessageBoxView& box) {
        setup->PostClick(button);
        ASSERT_TRUE(setup->WaitForMessageBox(box));
        EXPECT_EQ(box.caption, caption);
        EXPECT_EQ(box.text, text);
        EXPECT_TRUE(box.hasYesNo);
    }

    static inline std::unique_ptr<SetupWindow> setup;
    static inline bool started = false;
    static inline std::wstring run, installed, play, discovered;
    static inline Reference install, update, uninstall;
};

TEST_F(SetupSession, StartsWithTheDiscoveredFolderAndItsHookChoices) {
    EXPECT_EQ(setup->Text(Folder), discovered);
    EXPECT_EQ(setup->Text(Status), kFound);
    EXPECT_TRUE(setup->Ticked(Vt5));
    EXPECT_FALSE(setup->Ticked(FullCompany));
    EXPECT_TRUE(setup->Ticked(Movies));
    EXPECT_FALSE(setup->Ticked(Textures));
    EXPECT_FALSE(setup->Enabled(Textures));  // no bundle files, nothing installed
    EXPECT_TRUE(setup->Ticked(Windowed));
    EXPECT_FALSE(setup->Enabled(Windowed));
    EXPECT_TRUE(setup->Ticked(Decay));
    EXPECT_FALSE(setup->Enabled(Decay));
    EXPECT_EQ(setup->Text(Log), L"");
    Screenshot("start-discovered-folder", setup->window());
}

TEST_F(SetupSession, LayoutAt96Dpi) { ExpectLayout(*setup, 96); }

TEST_F(SetupSession, FolderStates) {
    const std::wstring empty = EmptyFolder(L"no-game");
    const std::wstring wrong = FreshGame(L"wrong-build");
    ChangeExe(wrong);
    test::WriteText(wrong + L"\\vt4patch-install.ini", "hd_movies=1\r\nhd_textures=0\r\n");
    const std::wstring found = FreshGame(L"found");
    // A run cut short, its journal readable or not, is only reported.
    const std::wstring cutShort = FreshGame(L"cut-short");
    test::WriteText(cutShort + L"\\vt4patch-journal.txt", "vt4patch journal 1\n");
    const std::wstring damaged = FreshGame(L"damaged-journal");
    test::WriteText(damaged + L"\\vt4patch-journal.txt", "vt4patch journal 1\nnew\tdinput.dll\t0123456789abcdef\n");
    const struct {
        const char* name;
        std::wstring folder;
        std::wstring status;
        bool install, uninstall, play;
        const wchar_t* caption;
    } states[] = {
        {"no-folder", L"", kChooseFolder, false, false, false, L"Install"},
        {"no-game", empty, kNoGame, false, false, false, L"Install"},
        // An install record does not count beside another build.
        {"wrong-build", wrong, kWrongBuild, false, false, false, L"Install"},
        {"found", found, kFound, true, false, false, L"Install"},
        {"installed", installed, kInstalled, true, true, true, L"Update"},
        {"cut-short", cutShort, kCutShort, true, false, false, L"Install"},
        {"damaged-journal", damaged, kCutShort, true, false, false, L"Install"},
    };
    for (const auto& state : states) {
        SCOPED_TRACE(state.name);
        ChooseFolder(state.folder, state.status);
        EXPECT_EQ(setup->Enabled(Install), state.install);
        EXPECT_EQ(setup->Enabled(Uninstall), state.uninstall);
        EXPECT_EQ(setup->Enabled(Play), state.play);
        EXPECT_EQ(setup->Text(Install), state.caption);
        EXPECT_TRUE(setup->Enabled(Folder) && setup->Enabled(Browse) && setup->Enabled(Vt5) &&
                    setup->Enabled(FullCompany) && setup->Enabled(Movies) && setup->Enabled(Close));
        Screenshot("state-" + std::string(state.name), setup->window());
    }
}

TEST_F(SetupSession, CheckboxesFollowTheFolder) {
    // An installed folder shows what its files say (vt5 and full company on,
    // movies off).
    ChooseFolder(installed, kInstalled);
    EXPECT_TRUE(setup->Ticked(Vt5));
    EXPECT_TRUE(setup->Ticked(FullCompany));
    EXPECT_FALSE(setup->Ticked(Movies));
    // Another folder starts from the defaults.
    const std::wstring found = FreshGame(L"found");
    ChooseFolder(found, kFound);
    EXPECT_FALSE(setup->Ticked(Vt5));
    EXPECT_FALSE(setup->Ticked(FullCompany));
    EXPECT_TRUE(setup->Ticked(Movies));
    // The same folder in other letters keeps the user's choices.
    Tick(Vt5, true);
    std::wstring shouted = found;
    for (wchar_t& c : shouted) c = static_cast<wchar_t>(towupper(c));
    setup->SetText(Folder, shouted);
    std::this_thread::sleep_for(1500ms);
    EXPECT_EQ(setup->Text(Status), kFound);
    EXPECT_TRUE(setup->Ticked(Vt5));
}

TEST_F(SetupSession, TypingRefreshesOnceAfterTheLastKeystroke) {
    // "inst" becomes "installed" key by key; on the way the field names no
    // game folder, which a refresh would show.
    const std::wstring start = FreshGame(L"inst");
    ChooseFolder(start, kFound);
    struct Seen {
        std::chrono::steady_clock::time_point at;
        std::wstring status;
    };
    std::vector<Seen> seen;
    std::atomic<bool> watching{true};
    std::thread watcher([&] {
        while (watching) {
            seen.push_back({std::chrono::steady_clock::now(), setup->Text(Status)});
            std::this_thread::sleep_for(10ms);
        }
    });
    setup->Type(Folder, L"alled", 100ms);
    const auto lastKey = std::chrono::steady_clock::now();
    WaitUntil([&] { return setup->Text(Status) == kInstalled; }, 5s);
    std::this_thread::sleep_for(300ms);
    watching = false;
    watcher.join();

    ASSERT_EQ(setup->Text(Folder), installed);
    ASSERT_EQ(setup->Text(Status), kInstalled);
    std::chrono::milliseconds firstRefresh = -1ms;
    for (const Seen& s : seen) {
        EXPECT_NE(s.status, kNoGame) << "a refresh while typing";
        if (s.status == kInstalled && firstRefresh < 0ms)
            firstRefresh = std::chrono::duration_cast<std::chrono::milliseconds>(s.at - lastKey);
    }
    // The timer runs from the last keystroke: 400 ms, less the polling step.
    EXPECT_GE(firstRefresh.count(), 380);
}

TEST_F(SetupSession, InstallThroughTheWindowLeavesTheFolderAsTheConsoleDoes) {
    ChooseFolder(run, kFound);
    Tick(Vt5, true);
    Tick(FullCompany, false);
    Tick(Movies, true);
    EXPECT_FALSE(setup->Ticked(Textures));
    // A write test file left behind earlier goes as well.
    test::WriteText(run + L"\\vt4patch-write-test.tmp", "left over");

    setup->Click(Install);
    // While the run is active, Close and the close box are ignored.
    setup->Click(Close);
    SendMessageTimeoutW(setup->window(), WM_CLOSE, 0, 0, SMTO_NORMAL, 10000, nullptr);
    EXPECT_FALSE(setup->Enabled(Install)) << "the run ended before Close was tried";
    EXPECT_FALSE(setup->Enabled(Folder));
    EXPECT_FALSE(setup->Enabled(Browse));
    EXPECT_FALSE(setup->Enabled(Vt5));
    EXPECT_TRUE(setup->Exists());

    MessageBoxView box;
    ASSERT_TRUE(setup->WaitForMessageBox(box, 180s));
    EXPECT_EQ(box.caption, L"Installed");
    EXPECT_EQ(Utf8(box.text), Utf8(kInstalledIntro + kVt5Bullet + kMoviesBullet + kPressPlay));
    EXPECT_FALSE(box.hasYesNo);
    EXPECT_EQ(LogText(), WithCrLf(install.output));
    Screenshot("install-completed-message", setup->window());
    ASSERT_TRUE(SetupWindow::Answer(box, IDOK));
    EXPECT_TRUE(setup->Exists());

    EXPECT_EQ(test::DiffSnapshots(install.snapshot, ComparableSnapshot(run)), "");
    EXPECT_EQ(setup->Text(Status), kInstalled);
    EXPECT_EQ(setup->Text(Install), L"Update");
    EXPECT_TRUE(setup->Enabled(Install) && setup->Enabled(Uninstall) && setup->Enabled(Play));
    EXPECT_TRUE(setup->Ticked(Vt5));
    EXPECT_TRUE(setup->Ticked(Movies));
    Screenshot("after-install", setup->window());
}

TEST_F(SetupSession, UpdateThroughTheWindowLeavesTheFolderAsTheConsoleDoes) {
    ASSERT_EQ(setup->Text(Install), L"Update");
    Tick(Vt5, false);
    Tick(FullCompany, true);
    Tick(Movies, false);
    InstallAndExpect(kInstalledIntro + kFullCompanyBullet + kPressPlay, update, "update-completed-message");
    EXPECT_FALSE(setup->Ticked(Vt5));
    EXPECT_TRUE(setup->Ticked(FullCompany));
    EXPECT_FALSE(setup->Ticked(Movies));
}

TEST_F(SetupSession, UninstallAsksFirstAndLeavesTheFolderAsTheConsoleDoes) {
    const test::Snapshot before = ComparableSnapshot(run);
    const std::string log = LogText();
    const std::wstring question =
        L"Remove the patch? The game's own files were never changed; your previous options.ini and shortcut are "
        L"restored.";

    MessageBoxView box;
    ASSERT_NO_FATAL_FAILURE(ExpectQuestion(Uninstall, L"Uninstall", question, box));
    Screenshot("uninstall-question", setup->window());
    ASSERT_TRUE(SetupWindow::Answer(box, IDNO));
    std::this_thread::sleep_for(1s);
    EXPECT_EQ(test::DiffSnapshots(before, ComparableSnapshot(run)), "");
    EXPECT_EQ(LogText(), log);
    EXPECT_EQ(setup->Text(Status), kInstalled);

    ASSERT_NO_FATAL_FAILURE(ExpectQuestion(Uninstall, L"Uninstall", question, box));
    ASSERT_TRUE(SetupWindow::Answer(box, IDYES));
    ASSERT_TRUE(setup->WaitForMessageBox(box, 180s));
    EXPECT_EQ(box.caption, L"Uninstall");
    EXPECT_EQ(box.text, L"The patch was removed.");
    EXPECT_EQ(LogText(), WithCrLf(uninstall.output));
    Screenshot("uninstall-completed-message", setup->window());
    ASSERT_TRUE(SetupWindow::Answer(box, IDOK));
    EXPECT_EQ(test::DiffSnapshots(uninstall.snapshot, ComparableSnapshot(run)), "");
    EXPECT_EQ(setup->Text(Status), kFound);
    EXPECT_EQ(setup->Text(Install), L"Install");
    EXPECT_FALSE(setup->Enabled(Uninstall));
}

// A run that fails says why in its message box, shows the console's lines
// and leaves the folder as it was.
TEST_F(SetupSession, InstallWhileTheGameRunsFailsAndChangesNothing) {
    const std::wstring busy = FreshGame(L"busy");
    ChooseFolder(busy, kFound);
    Tick(Vt5, true);
    Tick(FullCompany, false);
    Tick(Movies, false);
    const test::Snapshot before = test::TakeSnapshot(busy);
    MessageBoxView box;
    std::string console;
    {
        RunningGame game(L"running");
        ASSERT_TRUE(game.started());
        console = RunConsole(L"install --yes --vt5 " + Quoted(busy));
        setup->PostClick(Install);
        ASSERT_TRUE(setup->WaitForMessageBox(box, 180s));
    }
    EXPECT_EQ(box.caption, L"Installation failed");
    EXPECT_EQ(box.text, L"Close Vanteon 4 and try again.");
    EXPECT_FALSE(box.hasYesNo);
    EXPECT_NE(console.find("error: VT4Hire.exe is running."), std::string::npos) << console;
    EXPECT_EQ(LogText(), WithCrLf(console));
    ASSERT_TRUE(SetupWindow::Answer(box, IDOK));
    EXPECT_EQ(test::DiffSnapshots(before, test::TakeSnapshot(busy)), "");
    EXPECT_EQ(setup->Text(Status), kFound);
    EXPECT_TRUE(setup->Enabled(Install));
}

// Browse opens the system's folder picker; the folder chosen there goes into
// the field and the state follows it.
TEST_F(SetupSession, BrowsePutsTheChosenFolderIntoTheField) {
    ChooseFolder(installed, kInstalled);
    setup->PostClick(Browse);
    ASSERT_TRUE(ChooseInFolderPicker(run, "browse-picker")) << "no folder picker, or it stayed open";
    EXPECT_EQ(setup->Text(Folder), run);
    EXPECT_TRUE(WaitForStatus(kFound)) << Utf8(setup->Text(Status));
}

const std::wstring kAdministratorQuestion =
    L"Windows does not allow changes in this folder without administrator rights.\n\n"
    L"Restart the installer as administrator?";

TEST_F(SetupSession, AdministratorPromptAnsweredNoChangesNothing) {
    // A folder where the write test cannot create its file.
    const std::wstring locked = FreshGame(L"locked");
    std::filesystem::create_directory(locked + L"\\vt4patch-write-test.tmp");
    ChooseFolder(locked, kFound);
    Tick(Vt5, true);
    Tick(FullCompany, true);
    Tick(Movies, false);
    const test::Snapshot before = test::TakeSnapshot(locked);
    const std::string log = LogText();

    MessageBoxView box;
    ASSERT_NO_FATAL_FAILURE(ExpectQuestion(Install, L"Administrator rights needed", kAdministratorQuestion, box));
    Screenshot("administrator-question", setup->window());
    ASSERT_TRUE(SetupWindow::Answer(box, IDNO));
    std::this_thread::sleep_for(1s);
    EXPECT_TRUE(setup->Exists());
    EXPECT_EQ(LogText(), log);
    EXPECT_EQ(test::DiffSnapshots(before, test::TakeSnapshot(locked)), "");
    EXPECT_TRUE(setup->Enabled(Install));
}

TEST_F(SetupSession, AdministratorPromptAnsweredYesStartsANewInstanceWithTheSameChoices) {
    const std::wstring locked = Paths.work + L"\\locked";
    ASSERT_EQ(setup->Text(Status), kFound);
    HWND old = setup->window();
    MessageBoxView box;
    ASSERT_NO_FATAL_FAILURE(ExpectQuestion(Install, L"Administrator rights needed", kAdministratorQuestion, box));
    ASSERT_TRUE(SetupWindow::Answer(box, IDYES));
    DWORD exitCode = 1;
    EXPECT_TRUE(setup->WaitForExit(exitCode));
    EXPECT_EQ(exitCode, 0u);

    HWND relaunched = WaitForSetupWindow(old);
    ASSERT_NE(relaunched, nullptr);
    ASSERT_TRUE(setup->Adopt(relaunched));
    EXPECT_EQ(setup->Text(Folder), locked);
    EXPECT_EQ(setup->Text(Status), kFound);
    EXPECT_TRUE(setup->Ticked(Vt5));
    EXPECT_TRUE(setup->Ticked(FullCompany));
    EXPECT_FALSE(setup->Ticked(Movies));
    EXPECT_FALSE(setup->Ticked(Textures));
    EXPECT_EQ(setup->Text(Log), L"");
    Screenshot("relaunched", setup->window());
}

TEST_F(SetupSession, PlaySaysWhenTheGameIsAlreadyRunning) {
    ChooseFolder(play, kInstalled);
    MessageBoxView box;
    {
        RunningGame game(L"running");
        ASSERT_TRUE(game.started());
        setup->PostClick(Play);
        ASSERT_TRUE(setup->WaitForMessageBox(box));
    }
    EXPECT_EQ(box.caption, L"Play");
    EXPECT_EQ(box.text, L"Vanteon 4 is already running.");
    EXPECT_FALSE(box.hasYesNo);
    ASSERT_TRUE(SetupWindow::Answer(box, IDOK));
    EXPECT_TRUE(setup->Exists());
}

TEST_F(SetupSession, PlayOpensTheWindowedShortcutAndEnds) {
    ASSERT_EQ(setup->Text(Status), kInstalled);
    ASSERT_TRUE(test::Exists(play + L"\\Vanteon 4 Hirelings (Windowed).lnk"));
    // The folder was checked with the real executable; the stand-in takes
    // its place to record how it was started.
    ASSERT_TRUE(CopyFileW(Paths.standIn.c_str(), (play + L"\\VT4Hire.exe").c_str(), FALSE));
    setup->PostClick(Play);
    DWORD exitCode = 1;
    EXPECT_TRUE(setup->WaitForExit(exitCode));
    EXPECT_EQ(exitCode, 0u);
    const std::wstring record = play + L"\\play-record.txt";
    ASSERT_TRUE(WaitUntil([&] { return test::Exists(record); }, 30s));
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(test::ReadText(record), Utf8(play) + "\n-window\n");
}

}  // namespace
}  // namespace vt4::window_test
