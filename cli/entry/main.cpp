// vt4patch: the console front end of the setup program's engine, for game
// folders on this machine (also inside Wine and Proton prefixes).
#include <cstdio>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/json_report.h"
#include "cli/terminal_progress.h"
#include "core/install_record.h"
#include "core/paths.h"
#include "core/text.h"
#include "core/runlog.h"
#include "discovery/game_discovery.h"
#include "install/install_run.h"
#include "media/texture_bundle.h"
#include "platform/console.h"
#include "platform/display_path.h"
#include "platform/entry.h"
#include "platform/locations.h"
#include "platform/shortcuts.h"
#include "status/status_run.h"
#include "uninstall/uninstall_run.h"

namespace {

constexpr int kUsageError = 64;
// EX_NOINPUT: the game folder named is not there.
constexpr int kNoInput = 66;

const wchar_t kHelp[] =
    L"vt4patch %ls - modernization patch for Vanteon 4: Hirelings 3.1c\n"
    L"\n"
    L"Usage:\n"
    L"  vt4patch install [<game folder>] [--yes] [--dry-run] [--vt5] [--full-company] [--hd-movies]\n"
    L"                   [--hd-textures] [--bundles <folder>] [--prefix <folder>] [--appid <n>]\n"
    L"  vt4patch uninstall [<game folder>] [--yes] [--dry-run] [--appid <n>]\n"
    L"  vt4patch status [<game folder>] [--appid <n>] [--verbose] [--json]\n"
    L"  vt4patch find [--json]\n"
    L"  vt4patch --help | --version\n"
    L"\n"
    L"Commands:\n"
    L"  install     Check that the game folder holds the supported release 3.1c, show the\n"
    L"              plan, and patch it. An install over a patched game folder updates it.\n"
    L"  uninstall   Remove the patch from the game folder and put back every file it replaced.\n"
    L"  status      Check, changing nothing, that the game folder is the supported release,\n"
    L"              that every file the patch installed is as it was installed, that the\n"
    L"              Wine DLL overrides are set, and that no run was cut short there.\n"
    L"  find        List every game folder found, with its Wine prefix and whether the\n"
    L"              patch is installed.\n"
    L"\n"
    L"Without a game folder, the game is looked for in the current directory, the Wine\n"
    L"prefix named by WINEPREFIX, ~/.wine, Steam (the games of every library and their\n"
    L"Proton prefixes, non-Steam games added to Steam; native, Flatpak and snap Steam),\n"
    L"and the prefixes of Lutris and Bottles. Of several, the one in the current directory\n"
    L"is used, then the one inside WINEPREFIX; otherwise they are listed and nothing is done.\n"
    L"A game that Steam keeps gets its DLL overrides in its Proton prefix.\n"
    L"\n"
    L"Options:\n"
    L"  -y, --yes       Go ahead without asking (otherwise the plan is confirmed with y).\n"
    L"  --dry-run       Show everything up to the plan and stop; nothing is changed.\n"
    L"  --vt5           Vanteon 5-style controls (throttle and key layout, mouse aim point).\n"
    L"  --full-company  Campaign missions that allow lancemates allow a full company of 7.\n"
    L"  --hd-movies     Install the upscaled movies (an update without it removes them).\n"
    L"  --hd-textures   Install the upscaled textures from the bundle files (*.vt4tex) next to\n"
    L"                  vt4patch or in the current directory (an update without it removes them).\n"
    L"  --bundles <folder>  Look for the texture bundle files in this folder instead.\n"
    L"  --prefix <folder>   Set the Wine DLL overrides in this Wine prefix, whatever the\n"
    L"                  game folder (a game looked for there is preferred).\n"
    L"  --appid <n>     Use the game that Steam keeps as app (or non-Steam shortcut) n.\n"
    L"  --verbose       status: list every file, not only those changed or missing.\n"
    L"  --json          status, find: print one JSON object (see the man page).\n"
    L"  -h, --help      Show this text.\n"
    L"  --version       Show the version.\n"
    L"\n"
    L"Exit status of install and uninstall: 0 success, 1 failed, 2 not the supported\n"
    L"release (nothing changed), 3 the game is running or the plan was declined,\n"
    L"4 uninstalled but the Wine DLL overrides kept while a wineserver runs (the next\n"
    L"run removes them), 64 wrong usage, or no game folder named and not exactly one\n"
    L"found, 66 the game folder named does not exist.\n"
    L"Exit status of status: 0 everything as installed (or the patch not installed),\n"
    L"1 a file changed or missing, a Wine DLL override missing or set to builtin, or a\n"
    L"run cut short, 2 not the supported release, 66 no such game folder.\n"
    L"Exit status of find: 0 a game folder found, 1 none.\n";

int Usage(const wchar_t* problem, const std::wstring& detail = std::wstring()) {
    vt4::LogError(L"vt4patch: %ls%ls\nTry 'vt4patch --help'.\n", problem, detail.c_str());
    return kUsageError;
}

// The game folder argument, made absolute.
std::wstring AbsoluteFolder(const std::wstring& folder) {
    std::wstring absolute;
    if (!vt4::platform::FullPath(folder, absolute)) absolute = folder;
    return absolute;
}

// The prefix --prefix names, made absolute; false, with the error printed,
// when it is no Wine prefix.
bool CheckNamedPrefix(std::wstring& prefix) {
    prefix = AbsoluteFolder(prefix);
    if (vt4::IsDirectory(vt4::JoinPath(prefix, L"drive_c")) && vt4::IsFile(vt4::JoinPath(prefix, L"user.reg")))
        return true;
    vt4::LogError(L"error: not a Wine prefix (no drive_c and user.reg): %ls\n", prefix.c_str());
    return false;
}

// The games listed, each with the command that names it.
void ListGames(const std::vector<vt4::FoundGame>& games, const wchar_t* command) {
    std::wstring list;
    for (const vt4::FoundGame& game : games)
        list += L"  " + game.folder + L"\n    in " + vt4::DescribePlace(game) + L"\n    vt4patch " + command + L" " +
                vt4::platform::QuoteForShell(game.folder) + L"\n";
    vt4::LogError(L"error: %zu game folders found; name the one to use:\n%ls", games.size(), list.c_str());
}

// The folder a command works on: the one named, made absolute, or else the
// game folder that discovery finds and chooses (the one in the current
// directory, then the one inside WINEPREFIX). A copy that Steam keeps brings
// Proton's prefix beside it into `controls` for the DLL overrides, unless
// --prefix named one. False, with `status` set, when there is none or no
// single one.
bool ChooseFolder(const vt4::cli::Command& command, const wchar_t* name, std::wstring& folder,
                  vt4::RunControls& controls, int& status) {
    status = kUsageError;
    vt4::GameSearchInputs inputs = vt4::ReadGameSearchInputs();
    if (!controls.winePrefix.empty()) {
        if (!CheckNamedPrefix(controls.winePrefix)) return false;
        inputs.winePrefix = controls.winePrefix;
    }
    if (!command.folder.empty()) {
        if (!command.steamAppId.empty()) {
            Usage(L"name a game folder or --appid, not both");
            return false;
        }
        folder = AbsoluteFolder(command.folder);
        vt4::FoundGame copy;
        if (command.action != vt4::cli::CommandAction::Uninstall && controls.winePrefix.empty() &&
            vt4::FindLauncherCopyOf(folder, inputs, copy))
            controls.winePrefix = vt4::PrefixBeside(copy);
        return true;
    }
    std::vector<vt4::FoundGame> games = vt4::FindGames(inputs);
    if (!command.steamAppId.empty()) {
        std::vector<vt4::FoundGame> ofApp;
        for (vt4::FoundGame& game : games)
            if (game.prefix.appId == command.steamAppId) ofApp.push_back(std::move(game));
        if (ofApp.empty()) {
            vt4::LogError(L"error: no game folder found for the Steam app %ls\n", command.steamAppId.c_str());
            return false;
        }
        games = std::move(ofApp);
    }
    const int chosen = vt4::ChooseGame(games);
    if (chosen >= 0) {
        const vt4::FoundGame& game = games[static_cast<std::size_t>(chosen)];
        folder = game.folder;
        controls.foundNote = L"Found in " + vt4::DescribePlace(game);
        if (controls.winePrefix.empty()) controls.winePrefix = vt4::PrefixBeside(game);
        return true;
    }
    if (games.empty())
        vt4::LogError(L"error: no game folder found in the current directory, in a Wine prefix or in Steam\n"
                      L"Name it: vt4patch %ls <game folder>\n",
                      name);
    else
        ListGames(games, name);
    return false;
}

int Find(bool json) {
    const std::vector<vt4::FoundGame> games = vt4::FindGames(vt4::ReadGameSearchInputs());
    std::vector<vt4::cli::PatchState> states;
    for (const vt4::FoundGame& game : games) states.push_back(vt4::cli::ReadPatchState(game.folder));
    if (json) {
        vt4::platform::WriteStdout(vt4::cli::FindJson(games, states));
        return games.empty() ? 1 : 0;
    }
    if (games.empty()) {
        vt4::LogPrint(L"No game folder found.\n");
        return 1;
    }
    for (std::size_t i = 0; i < games.size(); ++i) {
        std::wstring patch = states[i].state;
        if (!states[i].version.empty()) patch += L", version " + vt4::Utf8ToWide(states[i].version);
        vt4::LogPrint(L"%ls\n  in %ls\n  patch: %ls\n", games[i].folder.c_str(),
                      vt4::DescribePlace(games[i]).c_str(), patch.c_str());
    }
    return 0;
}

bool HasTextureParts(const std::wstring& folder) {
    return vt4::IsDirectory(folder) && !vt4::FindTextureBundle(folder).parts.empty();
}

// Where an install looks for the texture bundle files: the folder named with
// --bundles, which must hold them when the textures are asked for; otherwise
// the program's folder, then the current directory. False for wrong usage.
bool ChooseBundleFolder(const vt4::cli::Command& command, vt4::RunControls& controls) {
    if (!controls.bundleDir.empty()) {
        controls.bundleDir = AbsoluteFolder(controls.bundleDir);
        controls.bundleSearch = vt4::platform::DisplayPath(controls.bundleDir);
        if (command.components.hdTextures && !HasTextureParts(controls.bundleDir)) {
            vt4::LogError(L"vt4patch: --bundles %ls: %ls\nTry 'vt4patch --help'.\n", controls.bundleSearch.c_str(),
                          vt4::IsDirectory(controls.bundleDir)
                              ? L"no texture bundle files (VT4Hire-ModernizationPatch-Textures-*.vt4tex) in this folder"
                              : L"no such folder");
            return false;
        }
        return true;
    }
    if (!command.components.hdTextures) return true;
    const std::wstring program = vt4::platform::ModuleDirectory();
    const std::wstring current = vt4::platform::CurrentDirectory();
    controls.bundleDir = !HasTextureParts(program) && HasTextureParts(current) ? current : program;
    controls.bundleSearch = vt4::platform::DisplayPath(program);
    if (current != program) controls.bundleSearch += L" or " + vt4::platform::DisplayPath(current);
    return true;
}

int Status(const std::wstring& folder, const vt4::cli::Command& command, const vt4::RunControls& controls) {
    vt4::StatusOptions options;
    options.verbose = command.verbose;
    options.foundNote = controls.foundNote;
    options.winePrefix = controls.winePrefix;
    options.events = controls.events;
    if (!command.json) return static_cast<int>(vt4::RunStatus(folder, options));
    // The run's own lines are dropped: a JSON answer is the only thing on
    // standard output. Errors and warnings still reach standard error.
    vt4::cli::ErrorsOnlyEvents errorsOnly;
    options.events = &errorsOnly;
    vt4::StatusReport report;
    vt4::RunStatus(folder, options, &report);
    vt4::platform::WriteStdout(vt4::cli::StatusJson(report));
    return static_cast<int>(report.result);
}

// Runs what the command line asks for on the folder named or found.
int Run(vt4::cli::Command command) {
    using vt4::cli::CommandAction;
    if (command.action == CommandAction::Find) return Find(command.json);
    const wchar_t* name = command.action == CommandAction::Install     ? L"install"
                          : command.action == CommandAction::Uninstall ? L"uninstall"
                                                                       : L"status";
    vt4::RunControls& controls = command.controls;
    if (command.action == CommandAction::Install && !ChooseBundleFolder(command, controls)) return kUsageError;
    std::wstring folder;
    int status = 0;
    if (!ChooseFolder(command, name, folder, controls, status)) return status;
    if (!vt4::IsDirectory(folder)) {
        vt4::LogError(L"error: game folder not found: %ls\n", vt4::platform::DisplayPath(folder).c_str());
        return kNoInput;
    }
    vt4::RunResult result = vt4::RunResult::Success;
    switch (command.action) {
    case CommandAction::Install:
        result = vt4::RunInstall(folder, command.components, controls);
        break;
    case CommandAction::Uninstall:
        // A folder that holds neither the game nor anything the patch noted
        // is not the game folder: nothing there is the patch's to remove, and
        // not even the lock file is made there.
        if (!vt4::IsFile(vt4::JoinPath(folder, vt4::GameExeName)) &&
            !vt4::IsFile(vt4::JoinPath(folder, vt4::InstallRecordName)) &&
            !vt4::IsFile(vt4::JoinPath(folder, vt4::WineOverridesLeftName))) {
            vt4::LogError(L"error: VT4Hire.exe not found in the game folder, and no install record: nothing to "
                          L"uninstall in %ls\n",
                          vt4::platform::DisplayPath(folder).c_str());
            return static_cast<int>(vt4::RunResult::Failed);
        }
        result = vt4::RunUninstall(folder, controls);
        break;
    default:
        return Status(folder, command, controls);
    }
    // The question found no answer: standard input is closed or not a
    // terminal, as under a script or a launcher.
    if (result == vt4::RunResult::GameRunning && !controls.assumeYes && std::feof(stdin))
        vt4::LogPrint(L"No answer on standard input: use --yes to go ahead without asking.\n");
    return static_cast<int>(result);
}

int RunCommand(const std::vector<std::wstring>& args) {
    vt4::cli::Command command = vt4::cli::ParseCommandLine(args);
    if (command.action == vt4::cli::CommandAction::Help) {
        vt4::LogPrint(kHelp, vt4::ToolVersion);
        return 0;
    }
    if (command.action == vt4::cli::CommandAction::Version) {
        vt4::LogPrint(L"vt4patch %ls\n", vt4::ToolVersion);
        return 0;
    }
    if (command.action == vt4::cli::CommandAction::Usage) return Usage(command.problem, command.detail);
    // On a terminal the runs draw their progress line; a JSON answer is the
    // whole output, with no progress line beside it.
    vt4::cli::TerminalEvents terminal;
    if (!command.json && vt4::platform::StderrIsTerminal()) command.controls.events = &terminal;
    // The install run writes its shortcuts through COM on Windows.
    const bool com = vt4::platform::ComInitialize();
    const int status = Run(command);
    if (com) vt4::platform::ComUninitialize();
    return status;
}

}  // namespace

int ConsoleMain(const std::vector<std::wstring>& args) {
    // The runs catch their own exceptions; this is for what lies around them
    // (the command line, the help text).
    try {
        return RunCommand(args);
    } catch (...) {
        vt4::LogUnexpectedFailure();
        return static_cast<int>(vt4::RunResult::Failed);
    }
}
