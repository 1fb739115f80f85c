// The setup window's parts that decide without a window: the command line,
// the relaunch parameters, the folder field's text, the places the game is
// looked for, the texts, the folder state, the start-up choices, the write
// test and the log pane's line ends. The window itself is driven from outside
// by tests/window.
#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>

#include "tests/support/bundle_support.h"
#include "tests/support/test_support.h"
#include "ui/command_line.h"
#include "ui/component_texts.h"
#include "ui/elevation.h"
#include "ui/game_folder.h"
#include "ui/progress_view.h"
#include "ui/refresh.h"
#include "ui/run_control.h"
#include "ui/startup.h"
#include "ui/texture_offer.h"
#include "ui/worker.h"

namespace vt4::ui {
namespace {

using test::Narrow;
using test::TempDir;

std::vector<std::wstring> Args(std::initializer_list<const wchar_t*> args) {
    std::vector<std::wstring> all{L"VT4Hire-ModernizationPatch-Setup.exe"};
    all.insert(all.end(), args.begin(), args.end());
    return all;
}

// Runs `body` with the process's current directory set to `folder`.
template <typename Body>
void InDirectory(const std::wstring& folder, Body body) {
    wchar_t previous[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, previous);
    ASSERT_TRUE(SetCurrentDirectoryW(folder.c_str()));
    body();
    SetCurrentDirectoryW(previous);
}

TEST(SetupCommandLine, SwitchesIgnoreCaseAndTheLaterOfAPairWins) {
    const struct {
        std::vector<std::wstring> args;
        std::wstring folder;
        bool vt5, fullCompany;
        Choice movies, textures;
    } cases[] = {
        {Args({}), L"", false, false, Choice::Unset, Choice::Unset},
        {Args({L"--DIR", L"D:\\Games\\X"}), L"D:\\Games\\X", false, false, Choice::Unset, Choice::Unset},
        {Args({L"--dir", L"a", L"--dir", L"b"}), L"b", false, false, Choice::Unset, Choice::Unset},
        {Args({L"--vt5", L"--dir"}), L"", true, false, Choice::Unset, Choice::Unset},        // last --dir ignored
        {Args({L"--dir", L"--vt5"}), L"--vt5", false, false, Choice::Unset, Choice::Unset},  // consumed as the path
        {Args({L"--hd-movies", L"--no-hd-movies"}), L"", false, false, Choice::Off, Choice::Unset},
        {Args({L"--no-hd-movies", L"--HD-Movies"}), L"", false, false, Choice::On, Choice::Unset},
        {Args({L"--hd-textures", L"--no-hd-textures"}), L"", false, false, Choice::Unset, Choice::Off},
        {Args({L"--no-hd-textures", L"--hd-textures"}), L"", false, false, Choice::Unset, Choice::On},
        {Args({L"--Full-Company", L"extra", L"--vt5x", L"-vt5"}), L"", false, true, Choice::Unset, Choice::Unset},
    };
    for (const auto& c : cases) {
        const CommandLineChoices got = ParseCommandLine(c.args);
        SCOPED_TRACE(Narrow(c.args.size() > 1 ? c.args[1] : L"(none)"));
        EXPECT_EQ(got.folder, c.folder);
        EXPECT_EQ(got.vt5Controls, c.vt5);
        EXPECT_EQ(got.fullCompany, c.fullCompany);
        EXPECT_EQ(got.hdMovies, c.movies);
        EXPECT_EQ(got.hdTextures, c.textures);
    }
}

TEST(SetupCommandLine, RelaunchParametersCarryTheFolderAndEveryChoice) {
    EXPECT_EQ(BuildRelaunchParameters(L"D:\\Games\\X", false, false, false, false),
              L"--dir \"D:\\Games\\X\" --no-hd-movies --no-hd-textures");
    EXPECT_EQ(BuildRelaunchParameters(L"D:\\Games\\X", true, true, true, true),
              L"--dir \"D:\\Games\\X\" --vt5 --full-company --hd-movies --hd-textures");
    EXPECT_EQ(BuildRelaunchParameters(L"D:\\Games\\X", false, false, true, false),
              L"--dir \"D:\\Games\\X\" --hd-movies --no-hd-textures");
    EXPECT_EQ(BuildRelaunchParameters(L"C:\\", false, false, true, false),
              L"--dir \"C:\\\\\" --hd-movies --no-hd-textures");
}

// The longest folder the window reads from its field: the field gives at
// most FolderFieldChars - 1 characters.
std::wstring LongestFolder() {
    std::wstring folder = L"D:\\Games";
    while (folder.size() < FolderFieldChars - 1) folder += L"\\Vanteon Hirelings";
    folder.resize(FolderFieldChars - 1);
    return folder;
}

// The relaunch parameters split by the system as the new instance's command
// line is, then read by the program's own parser and start-up: every folder
// and every combination of the four choices arrives unchanged.
TEST(SetupCommandLine, TheNewInstanceGetsExactlyTheFolderAndTheChoices) {
    const std::wstring folders[] = {
        L"C:\\",
        L"D:\\Games\\X",
        L"D:\\Vanteon Hirelings - Brasswick Gearbale",
        L"C:\\Program Files (x86)\\Brasswick Releases\\Vanteon Hirelings - Brasswick Gearbale",
        // Trailing backslashes: the window removes them except at a root, but
        // any text given comes across unchanged.
        L"D:\\Games\\X\\",
        L"D:\\Games\\X\\\\",
        L"\\\\server\\share\\",
        L"D:\\a\\ b\\\\c d\\",  // backslashes before blanks and inside
        L"D:\\Spiele\\S\u00f6ldner \u00e9t\u00e9 \u0421\u043e\u043b\u0434\u0430\u0442\u044b \u50ad\u5175 \U0001F916",
        LongestFolder(),
    };
    for (const std::wstring& folder : folders) {
        for (int bits = 0; bits < 16; ++bits) {
            const bool vt5 = bits & 1, fullCompany = bits & 2, movies = bits & 4, textures = bits & 8;
            const std::wstring parameters = BuildRelaunchParameters(folder, vt5, fullCompany, movies, textures);
            SCOPED_TRACE(Narrow(parameters));
            const std::wstring line =
                L"\"C:\\Users\\Pilot\\Downloads\\VT4Hire-ModernizationPatch-Setup.exe\" " + parameters;
            int count = 0;
            LPWSTR* argv = CommandLineToArgvW(line.c_str(), &count);
            ASSERT_NE(argv, nullptr);
            const std::vector<std::wstring> args(argv, argv + count);
            LocalFree(argv);
            // The folder and one switch for each choice that is on, and one for
            // each of the two that have an opposite.
            EXPECT_EQ(args.size(), 5u + vt5 + fullCompany);
            ASSERT_GE(args.size(), 3u);
            EXPECT_EQ(args[2], folder);

            const CommandLineChoices parsed = ParseCommandLine(args);
            EXPECT_EQ(parsed.folder, folder);
            EXPECT_EQ(parsed.vt5Controls, vt5);
            EXPECT_EQ(parsed.fullCompany, fullCompany);
            EXPECT_EQ(parsed.hdMovies, movies ? Choice::On : Choice::Off);
            EXPECT_EQ(parsed.hdTextures, textures ? Choice::On : Choice::Off);
            // With --dir start-up takes the switches alone: no discovery, no
            // vt4hook.ini, no install record, no bundle.
            const StartupChoices start = ResolveStartupChoices(parsed, TextureOffer());
            EXPECT_EQ(start.folder, folder);
            EXPECT_EQ(start.vt5Controls, vt5);
            EXPECT_EQ(start.fullCompany, fullCompany);
            EXPECT_EQ(start.hdMovies, movies);
            EXPECT_EQ(start.hdTextures, textures);
        }
    }
}

TEST(SetupGameFolder, FolderTextIsCleanedAndMadeAbsolute) {
    const struct {
        const wchar_t* text;
        const wchar_t* folder;
    } cases[] = {
        {L"\"D:\\Games\\X\" ", L"D:\\Games\\X"},
        {L"  D:\\Games\\X", L"D:\\Games\\X"},
        {L"D:\\Games\\X\\", L"D:\\Games\\X"},
        {L"D:\\Games\\X\\\\", L"D:\\Games\\X"},
        {L"D:\\", L"D:\\"},
        {L"D:\\Games\\X\\VT4HIRE.EXE", L"D:\\Games\\X"},
        {L"\"D:\\Games\\X\\vt4hire.exe\"", L"D:\\Games\\X"},
        {L"D:\\VT4Hire.exe", L"D:\\"},  // the drive's root, not its current folder
        {L"VT4Hire.exe", L""},
        {L" \"\" ", L""},
        {L"", L""},
        {L"D:\\Games\\X\\..\\Y", L"D:\\Games\\Y"},
    };
    for (const auto& c : cases) EXPECT_EQ(NormalizeFolderText(c.text), c.folder) << Narrow(c.text);
}

TEST(SetupGameFolder, RelativeFolderTextIsResolvedAgainstTheCurrentFolder) {
    TempDir dir;
    CreateDirectoryW((dir / "game").c_str(), nullptr);
    InDirectory(dir / "game", [&] { EXPECT_EQ(NormalizeFolderText(L"..\\X"), dir / "X"); });
}

TEST(SetupGameFolder, CandidatesInOrderWithTheUnreadableOnesLeftOut) {
    DiscoveryInputs inputs;
    inputs.moduleDirectory = L"D:\\Setup";
    inputs.currentDirectory = L"E:\\Here";
    inputs.haveProgramFilesX86 = true;
    inputs.programFilesX86 = L"C:\\Program Files (x86)";
    inputs.haveProgramFiles = true;
    inputs.programFiles = L"C:\\Program Files";
    const std::wstring release = L"\\Brasswick Releases\\Vanteon Hirelings - Brasswick Gearbale";
    EXPECT_EQ(GameFolderCandidates(inputs),
              (std::vector<std::wstring>{L"D:\\Setup", L"E:\\Here",
                                         L"D:\\Setup\\..\\Brasswick\\Vanteon Hirelings - Brasswick Gearbale",
                                         L"C:\\Program Files (x86)" + release, L"C:\\Program Files" + release}));
    inputs.moduleDirectory.clear();
    inputs.haveProgramFilesX86 = false;
    EXPECT_EQ(GameFolderCandidates(inputs),
              (std::vector<std::wstring>{L"", L"E:\\Here", L"C:\\Program Files" + release}));
}

TEST(SetupGameFolder, DiscoveryFindsTheGameInTheCurrentFolderButNotADirectoryOfItsName) {
    // The test program's own folder holds no game.
    TempDir dir;
    test::WriteText(dir / "game/VT4Hire.exe", "any build");
    CreateDirectoryW((dir / "impostor").c_str(), nullptr);
    CreateDirectoryW((dir / "impostor/VT4Hire.exe").c_str(), nullptr);
    InDirectory(dir / "game", [&] { EXPECT_EQ(DiscoverGameFolder(), dir / "game"); });
    InDirectory(dir / "impostor", [&] { EXPECT_EQ(DiscoverGameFolder(), L""); });
}

TEST(SetupTexts, MovieAndTextureLabelsFollowWhatWasFound) {
    EXPECT_EQ(MoviesLabel(true, 1572863 / 1048576), L"Upscaled movies (optional, 1 MB)");
    EXPECT_EQ(MoviesLabel(false, 266), L"Upscaled movies (not included in this build)");
    EXPECT_EQ(TitleText(), L"Vanteon 4 Hirelings Modernization Patch (3.0.0)");

    TextureOffer none;
    EXPECT_EQ(TexturesLabel(none), L"Upscaled textures (bundle files not found)");
    EXPECT_EQ(TexturesDescription(none),
              L"To install them, put the release's VT4Hire-ModernizationPatch-Textures-*.vt4tex files next to this "
              L"installer and start it again.");

    TextureOffer complete;
    complete.complete = true;
    complete.partsFound = 2;
    complete.unpackedBytes = 3221225472ull;
    EXPECT_EQ(TexturesLabel(complete), L"Upscaled textures (2 bundle files found, 3072 MB installed)");
    EXPECT_EQ(TexturesDescription(complete),
              L"Sharper 'Rig, terrain and building textures, upscaled from the game's own art. Ctrl+F10 in a "
              L"mission switches back to the original look.");

    TextureOffer partial;
    partial.partsFound = 1;
    partial.problem = L"texture bundle part(s) 1of2 not found (all 2 .vt4tex files are needed)";
    EXPECT_EQ(TexturesLabel(partial), L"Upscaled textures (bundle files not found)");
    EXPECT_EQ(TexturesDescription(partial),
              L"Not complete: texture bundle part(s) 1of2 not found (all 2 .vt4tex files are needed).");

    // A complete bundle the system cannot decode is not offered, and says why.
    TextureOffer undecodable = complete;
    undecodable.noDecompressor = true;
    EXPECT_FALSE(undecodable.Offered());
    EXPECT_TRUE(complete.Offered());
    EXPECT_EQ(TexturesLabel(undecodable), L"Upscaled textures (2 bundle files found, 3072 MB installed)");
    EXPECT_EQ(TexturesDescription(undecodable),
              L"Not available: the textures need Windows 8 or later (cabinet.dll compression).");
    undecodable.underWine = true;
    EXPECT_EQ(TexturesDescription(undecodable),
              L"Not available: the textures need Windows 8 or later (cabinet.dll compression). Under Wine, the Linux "
              L"program vt4patch installs them into this game folder.");
}

// The checkbox offers what the install would take: a whole bundle, a bundle
// with a part missing (and why), or nothing.
TEST(SetupTexts, TheOfferIsTheBundleFoundNextToTheProgram) {
    TempDir empty, bundles;
    EXPECT_EQ(FindTextureOffer(empty.path()).partsFound, 0u);
    EXPECT_FALSE(FindTextureOffer(empty.path()).complete);

    const std::vector<std::wstring> parts =
        test::MakeBundle(bundles.path(), test::SampleTextures(3), {"3.0.0", 0x31, 80000u, false});
    ASSERT_EQ(parts.size(), 2u);
    TextureOffer offer = FindTextureOffer(bundles.path());
    EXPECT_TRUE(offer.complete);
    EXPECT_EQ(offer.partsFound, 2u);
    EXPECT_GT(offer.unpackedBytes, 0u);
    EXPECT_EQ(TexturesLabel(offer), L"Upscaled textures (2 bundle files found, 0 MB installed)");

    ASSERT_TRUE(DeleteFileW(parts[1].c_str()));
    offer = FindTextureOffer(bundles.path());
    EXPECT_FALSE(offer.complete);
    EXPECT_EQ(offer.partsFound, 1u);
    EXPECT_EQ(TexturesDescription(offer),
              L"Not complete: texture bundle part(s) 2of2 not found (all 2 .vt4tex files are needed).");
}

TEST(SetupTexts, RunResultMessages) {
    const std::wstring installed =
        L"The patch is installed.\n\n"
        L"\u2022 Windowed / borderless: Options > Video > Windowed (Alt+Enter switches)\n"
        L"\u2022 Direct3D 11 with per-pixel lighting and the upscaled textures: Ctrl+F10 in a mission switches the "
        L"new look off and back on\n"
        L"\u2022 Throttle Decay: Options > Game (off until you turn it on)";
    const struct {
        RunResult result;
        RunMode mode;
        bool vt5, fullCompany, movies;
        const wchar_t* caption;
        std::wstring text;
        UINT icon;
    } cases[] = {
        {RunResult::Success, RunMode::Uninstall, true, true, true, L"Uninstall", L"The patch was removed.",
         MB_ICONINFORMATION},
        {RunResult::Failed, RunMode::Uninstall, false, false, false, L"Uninstall",
         L"Uninstall did not complete. See the log for details.", MB_ICONWARNING},
        {RunResult::GameRunning, RunMode::Install, false, false, false, L"Installation failed",
         L"Close Vanteon 4 and try again.", MB_ICONWARNING},
        {RunResult::UnsupportedInstall, RunMode::Install, false, false, false, L"Installation failed",
         L"This is not an unmodified Vanteon 4: Hirelings 3.1c install. Nothing was changed.", MB_ICONWARNING},
        {RunResult::Failed, RunMode::Install, false, false, false, L"Installation failed",
         L"See the log for details. Nothing was left half installed.", MB_ICONWARNING},
        {RunResult::Success, RunMode::Install, false, false, false, L"Installed",
         installed + L"\n\nPress Play to start the game.", MB_ICONINFORMATION},
        {RunResult::Success, RunMode::Install, true, true, true, L"Installed",
         installed +
             L"\n\u2022 Vanteon 5-style controls: new pilots get them automatically; for an existing pilot press "
             L"DEFAULT in Options > Controls, then OK"
             L"\n\u2022 Full company: campaign missions with lancemates take up to 7; the Secondary Lance needs a "
             L"lance commander"
             L"\n\u2022 Upscaled movies: the intros, campaign movies and menu loops play in high resolution"
             L"\n\nPress Play to start the game.",
         MB_ICONINFORMATION},
    };
    for (const auto& c : cases) {
        const ResultMessage got = RunResultMessage(c.result, c.mode, c.vt5, c.fullCompany, c.movies);
        SCOPED_TRACE(Narrow(c.text));
        EXPECT_EQ(got.caption, c.caption);
        EXPECT_EQ(got.text, c.text);
        EXPECT_EQ(got.icon, c.icon);
    }
}

TEST(SetupLogPane, LineFeedsBecomeCrLf) {
    EXPECT_EQ(ToCrLf(L"one\ntwo\n"), L"one\r\ntwo\r\n");
    EXPECT_EQ(ToCrLf(L"kept\r\n"), L"kept\r\r\n");
    EXPECT_EQ(ToCrLf(L""), L"");
    EXPECT_EQ(ToCrLf(L"\n\n"), L"\r\n\r\n");
}

TEST(SetupFolderState, EachStateInItsOrder) {
    TempDir dir;
    const std::wstring game = dir / "game";
    test::MakeSampleGame(game);
    EXPECT_EQ(CheckFolder(L"").state, FolderState::NoFolder);
    EXPECT_EQ(CheckFolder(dir / "none").state, FolderState::NoGame);
    FolderCheck found = CheckFolder(game);
    EXPECT_EQ(found.state, FolderState::Found);
    EXPECT_TRUE(found.exeSupported);
    EXPECT_FALSE(found.installed);

    test::WriteText(game + L"\\vt4patch-install.ini", "hd_movies=1\r\n");
    const FolderCheck installed = CheckFolder(game);
    EXPECT_EQ(installed.state, FolderState::Installed);
    EXPECT_TRUE(installed.exeSupported && installed.installed);
    EXPECT_EQ(Narrow(installed.statusText), "\u2714  Vanteon 4: Hirelings 3.1c - the patch is installed.");

    // A record beside another build does not count.
    test::WriteText(game + L"\\VT4Hire.exe", "another build");
    const FolderCheck wrong = CheckFolder(game);
    EXPECT_EQ(wrong.state, FolderState::WrongBuild);
    EXPECT_FALSE(wrong.exeSupported || wrong.installed);
}

TEST(SetupStartupChoices, SwitchesThenTheRecordThenTheDefaults) {
    TempDir dir;
    const std::wstring game = dir / "game";
    test::MakeSampleGame(game);
    test::WriteText(game + L"\\vt4hook.ini", "[controls]\r\nvt5=1\r\n");
    TextureOffer complete;
    complete.complete = true;

    CommandLineChoices given;
    given.folder = game;
    StartupChoices got = ResolveStartupChoices(given, TextureOffer());
    EXPECT_TRUE(got.hdMovies);      // no record: on
    EXPECT_FALSE(got.hdTextures);   // no record, no complete bundle
    EXPECT_FALSE(got.vt5Controls);  // with --dir the hook file is not read
    EXPECT_TRUE(ResolveStartupChoices(given, complete).hdTextures);

    test::WriteText(game + L"\\vt4patch-install.ini", "hd_movies=0\r\nhd_textures=0\r\n");
    got = ResolveStartupChoices(given, complete);
    EXPECT_FALSE(got.hdMovies);
    EXPECT_FALSE(got.hdTextures);  // the record, over the complete bundle
    given.hdMovies = Choice::On;
    given.hdTextures = Choice::On;
    got = ResolveStartupChoices(given, TextureOffer());
    EXPECT_TRUE(got.hdMovies);
    EXPECT_TRUE(got.hdTextures);

    // Discovered from the current folder: its vt4hook.ini decides the hook
    // choices, whatever the switches say.
    CommandLineChoices bare;
    bare.fullCompany = true;
    InDirectory(game, [&] {
        got = ResolveStartupChoices(bare, TextureOffer());
        EXPECT_EQ(got.folder, game);
        EXPECT_TRUE(got.vt5Controls);
        EXPECT_FALSE(got.fullCompany);
    });
    // Nothing discovered: the switches count.
    InDirectory(dir.path(), [&] {
        got = ResolveStartupChoices(bare, TextureOffer());
        EXPECT_EQ(got.folder, L"");
        EXPECT_TRUE(got.fullCompany);
        EXPECT_TRUE(got.hdMovies);
    });
}

TEST(SetupWriteTest, LeavesNoFileAndFailsWhereNoFileCanBeMade) {
    TempDir dir;
    EXPECT_TRUE(CanWriteToFolder(dir.path()));
    EXPECT_FALSE(test::Exists(dir / "vt4patch-write-test.tmp"));
    test::WriteText(dir / "vt4patch-write-test.tmp", "left over");
    EXPECT_TRUE(CanWriteToFolder(dir.path()));
    EXPECT_FALSE(test::Exists(dir / "vt4patch-write-test.tmp"));

    EXPECT_FALSE(CanWriteToFolder(dir / "missing"));
    CreateDirectoryW((dir / "blocked").c_str(), nullptr);
    CreateDirectoryW((dir / "blocked/vt4patch-write-test.tmp").c_str(), nullptr);
    EXPECT_FALSE(CanWriteToFolder(dir / "blocked"));
}

// The title during a long step: the percentage first, where a taskbar
// button too narrow for the whole title still shows it.
TEST(SetupProgress, TheTitleShowsThePercentageBeforeTheWindowsName) {
    const struct {
        unsigned percent;
        const wchar_t* title;
    } cases[] = {
        {0, L"0% - Vanteon 4 Hirelings Modernization Patch"},
        {42, L"42% - Vanteon 4 Hirelings Modernization Patch"},
        {100, L"100% - Vanteon 4 Hirelings Modernization Patch"},
    };
    for (const auto& c : cases) EXPECT_EQ(ProgressTitle(c.percent), c.title);
}

}  // namespace
}  // namespace vt4::ui
