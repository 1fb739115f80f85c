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
#include "gamecfg/hook_config.h"
#include "install/install_run.h"
#include "media/texture_bundle.h"
#include "platform/console.h"
#include "platform/display_path.h"
#include "platform/entry.h"
#include "platform/locations.h"
#include "platform/real_path.h"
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
    L"                   [--hd-textures] [--no-vt5] [--no-full-company] [--no-hd-movies]\n"
    L"                   [--no-hd-textures] [--bundles <folder>] [--prefix <folder>] [--appid <n>]\n"
    L"  vt4patch uninstall [<game folder>] [--yes] [--dry-run] [--prefix <folder>] [--appid <n>]\n"
    L"  vt4patch status [<game folder>] [--prefix <folder>] [--appid <n>] [--verbose] [--json]\n"
    L"  vt4patch find [--json]\n"
    L"  vt4patch <command> --help | --help | --version\n"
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
    L"Without a game folder, the game is looked for in the current directory (or the game\n"
    L"folder around it), the Wine prefix named by WINEPREFIX, ~/.wine, Steam (the games of\n"
    L"every library and their Proton prefixes, non-Steam games added to Steam; native,\n"
    L"Flatpak and snap Steam), Heroic (GOG and Epic games with their prefixes; native and\n"
    L"Flatpak), and the prefixes of Lutris and Bottles. Of several, the one in the current\n"
    L"directory is used, then the one inside WINEPREFIX; otherwise they are listed and\n"
    L"nothing is done. A game that Steam or Heroic keeps gets its DLL overrides in its own\n"
    L"prefix; the install record notes the prefix for status and uninstall.\n"
    L"\n"
    L"Options (a value may also follow an equals sign: --bundles=<folder>; -- ends them):\n"
    L"  -y, --yes       Go ahead without asking (otherwise the plan is confirmed with y).\n"
    L"  --dry-run       Show everything up to the plan and stop; nothing is changed.\n"
    L"  --vt5           Vanteon 5-style controls (throttle and key layout, mouse aim point).\n"
    L"  --full-company  Campaign missions that allow lancemates allow a full company of 7.\n"
    L"  --hd-movies     Install the upscaled movies.\n"
    L"  --hd-textures   Install the upscaled textures from the bundle files (*.vt4tex) next to\n"
    L"                  vt4patch, in the current directory or in the download folder.\n"
    L"  --no-vt5, --no-full-company, --no-hd-movies, --no-hd-textures\n"
    L"                  Turn that component off in an update, which otherwise keeps what is\n"
    L"                  installed.\n"
    L"  --bundles <folder>  Look for the texture bundle files in this folder instead.\n"
    L"  --prefix <folder>   The Wine prefix of the game's DLL overrides, whatever the game\n"
    L"                  folder (a game looked for there is preferred).\n"
    L"  --appid <n>     Use the game that Steam keeps as app (or non-Steam shortcut) n.\n"
    L"  --verbose       status: list every file, not only those changed or missing.\n"
    L"  --json          status, find: print one JSON object (see the man page).\n"
    L"  -h, --help      Show this text (after a command: that command's usage).\n"
    L"  -V, --version   Show the version.\n"
    L"\n"
    L"Exit status of install and uninstall: 0 success, 1 failed or no game folder found,\n"
    L"2 not the supported release (nothing changed), 3 the game is running or the plan was\n"
    L"declined, 4 uninstalled but the Wine DLL overrides kept while a wineserver runs (the\n"
    L"next run removes them), 64 wrong usage, or several game folders found and none named,\n"
    L"66 the game folder named does not exist.\n"
    L"Exit status of status: 0 everything as installed (or the patch not installed),\n"
    L"1 a file changed or missing, a Wine DLL override missing or set to builtin, a run\n"
    L"cut short, or no game there, 2 not the supported release, 64 and 66 as above.\n"
    L"Exit status of find: 0 a game folder found, 1 none.\n";

const wchar_t kInstallHelp[] =
    L"Usage: vt4patch install [<game folder>] [options]\n"
    L"\n"
    L"Checks that the game folder holds the supported release 3.1c, shows the plan and\n"
    L"patches it. Over a patched folder it updates it and keeps the components installed.\n"
    L"\n"
    L"  -y, --yes           Go ahead without asking.\n"
    L"  --dry-run           Show everything up to the plan and stop; nothing is changed.\n"
    L"  --vt5, --full-company, --hd-movies, --hd-textures\n"
    L"                      Turn a component on.\n"
    L"  --no-vt5, --no-full-company, --no-hd-movies, --no-hd-textures\n"
    L"                      Turn a component off.\n"
    L"  --bundles <folder>  Where the texture bundle files are (otherwise next to vt4patch,\n"
    L"                      in the current directory or in the download folder).\n"
    L"  --prefix <folder>   The Wine prefix of the game's DLL overrides.\n"
    L"  --appid <n>         The game that Steam keeps as app n.\n";

const wchar_t kUninstallHelp[] =
    L"Usage: vt4patch uninstall [<game folder>] [options]\n"
    L"\n"
    L"Removes the patch from the game folder and puts back every file it replaced, and the\n"
    L"Wine DLL overrides in the prefix the install used.\n"
    L"\n"
    L"  -y, --yes           Go ahead without asking.\n"
    L"  --dry-run           Show the plan and stop; nothing is changed.\n"
    L"  --prefix <folder>   The Wine prefix of the game's DLL overrides.\n"
    L"  --appid <n>         The game that Steam keeps as app n.\n";

const wchar_t kStatusHelp[] =
    L"Usage: vt4patch status [<game folder>] [options]\n"
    L"\n"
    L"Checks, changing nothing, that the game folder is the supported release, that every\n"
    L"file the patch installed is as installed, that the Wine DLL overrides are set in the\n"
    L"prefix the install used, and that no run was cut short there.\n"
    L"\n"
    L"  --prefix <folder>   The Wine prefix of the game's DLL overrides.\n"
    L"  --appid <n>         The game that Steam keeps as app n.\n"
    L"  --verbose           List every file, not only those changed or missing.\n"
    L"  --json              Print one JSON object (see the man page).\n";

const wchar_t kFindHelp[] =
    L"Usage: vt4patch find [--json]\n"
    L"\n"
    L"Lists every game folder found, with its Wine prefix and whether the patch is installed.\n"
    L"\n"
    L"  --json              Print one JSON object (see the man page).\n";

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
    vt4::LogError(L"error: not a Wine prefix (no drive_c and user.reg): %ls\n",
                  vt4::platform::DisplayPath(prefix).c_str());
    return false;
}

bool IsNumber(const std::wstring& text) {
    return !text.empty() && text.size() <= 10 && text.find_first_not_of(L"0123456789") == std::wstring::npos;
}

// A command as the user would type it again: the command, the options as
// typed (values quoted), then `tail`.
std::wstring CommandText(const wchar_t* name, const vt4::cli::Command& command, const std::wstring& tail) {
    std::wstring text = L"vt4patch " + std::wstring(name);
    for (std::size_t i = 0; i < command.options.size(); ++i) {
        const std::wstring& word = command.options[i];
        const bool value = i > 0 && (command.options[i - 1] == L"--bundles" || command.options[i - 1] == L"--prefix");
        text += L" " + (value ? vt4::platform::QuoteForShell(word) : word);
    }
    return text + L" " + tail;
}

std::wstring FolderArgument(const std::wstring& folder) {
    // A folder whose name starts with '-' would read as an option.
    return (folder.starts_with(L'-') ? L"-- " : L"") + vt4::platform::QuoteForShell(folder);
}

// The games listed, each with the commands that name it, keeping the
// options typed; with --json, one object on standard output as well.
void ListGames(const std::vector<vt4::FoundGame>& games, const wchar_t* name, const vt4::cli::Command& command) {
    std::wstring list;
    for (const vt4::FoundGame& game : games) {
        list += L"  " + game.folder + L"\n    in " + vt4::DescribePlace(game) + L"\n    " +
                CommandText(name, command, FolderArgument(game.folder)) + L"\n";
        if (!game.prefix.appId.empty())
            list += L"    " + CommandText(name, command, L"--appid " + game.prefix.appId) + L"\n";
    }
    vt4::LogError(L"error: %zu game folders found; name the one to use:\n%ls", games.size(), list.c_str());
    if (command.json) {
        std::vector<vt4::cli::PatchState> states;
        states.reserve(games.size());
        for (const vt4::FoundGame& game : games) states.push_back(vt4::cli::ReadPatchState(game.folder));
        vt4::platform::WriteStdout(vt4::cli::FindJson(games, states));
    }
}

// The game found at `folder`, by its real path, when the search knows it.
bool FindKnownGame(const std::wstring& folder, const std::vector<vt4::FoundGame>& games, vt4::FoundGame& found) {
    std::wstring real;
    if (!vt4::platform::RealPath(folder, real)) return false;
    for (const vt4::FoundGame& game : games) {
        if (game.folder != real) continue;
        found = game;
        return true;
    }
    return false;
}

// The folder a command works on: the one named, made absolute, or else the
// game folder that discovery finds and chooses (the one in the current
// directory, then the one inside WINEPREFIX). A copy that Steam or Heroic
// keeps brings its prefix into `controls` for the DLL overrides, unless
// --prefix named one; otherwise the prefix the install record notes. False,
// with `status` set, when there is none or no single one.
bool ChooseFolder(const vt4::cli::Command& command, const wchar_t* name, std::wstring& folder,
                  vt4::RunControls& controls, int& status) {
    status = kUsageError;
    vt4::GameSearchInputs inputs = vt4::ReadGameSearchInputs();
    if (!controls.winePrefix.empty()) {
        if (!CheckNamedPrefix(controls.winePrefix)) return false;
        inputs.winePrefix = controls.winePrefix;
    }
    const std::vector<vt4::FoundGame> games = vt4::FindGames(inputs);
    vt4::FoundGame game;
    if (!command.folder.empty()) {
        if (!command.steamAppId.empty()) {
            Usage(L"name a game folder or --appid, not both");
            return false;
        }
        folder = AbsoluteFolder(command.folder);
        if (!vt4::IsDirectory(folder)) {
            status = kNoInput;
            vt4::LogError(L"error: game folder not found: %ls\n", vt4::platform::DisplayPath(folder).c_str());
            // A bare number may have meant a Steam app.
            if (IsNumber(command.folder))
                for (const vt4::FoundGame& g : games)
                    if (g.prefix.appId == command.folder) {
                        vt4::LogError(L"To use the copy of Steam app %ls: %ls\n", command.folder.c_str(),
                                      CommandText(name, command, L"--appid " + command.folder).c_str());
                        break;
                    }
            return false;
        }
        if (FindKnownGame(folder, games, game) || vt4::FindLauncherCopyOf(folder, inputs, game)) {
            controls.launcher = vt4::LauncherOf(game);
            if (controls.winePrefix.empty()) controls.winePrefix = vt4::PrefixBeside(game);
        }
    } else {
        std::vector<vt4::FoundGame> chosen = games;
        if (!command.steamAppId.empty()) {
            std::vector<vt4::FoundGame> ofApp;
            for (const vt4::FoundGame& g : games)
                if (g.prefix.appId == command.steamAppId) ofApp.push_back(g);
            if (ofApp.empty()) {
                status = static_cast<int>(vt4::RunResult::Failed);
                vt4::LogError(L"error: no game folder found for the Steam app %ls\n", command.steamAppId.c_str());
                return false;
            }
            chosen = std::move(ofApp);
        }
        const int index = vt4::ChooseGame(chosen);
        if (index < 0) {
            if (chosen.empty()) {
                status = static_cast<int>(vt4::RunResult::Failed);
                vt4::LogError(
                    L"error: no game folder found in the current directory, in a Wine prefix, in Steam "
                    L"or in Heroic\nName it: vt4patch %ls <game folder>\n",
                    name);
            } else {
                ListGames(chosen, name, command);
            }
            return false;
        }
        game = chosen[static_cast<std::size_t>(index)];
        folder = game.folder;
        controls.foundNote = L"Found in " + vt4::DescribePlace(game);
        controls.launcher = vt4::LauncherOf(game);
        if (controls.winePrefix.empty()) controls.winePrefix = vt4::PrefixBeside(game);
    }
    if (controls.winePrefix.empty()) {
        vt4::InstallRecord record;
        if (vt4::ReadInstallRecord(vt4::JoinPath(folder, vt4::InstallRecordName), record))
            controls.winePrefix = vt4::RecordedWinePrefix(record, folder);
    }
    return true;
}

int Find(bool json) {
    const std::vector<vt4::FoundGame> games = vt4::FindGames(vt4::ReadGameSearchInputs());
    std::vector<vt4::cli::PatchState> states;
    states.reserve(games.size());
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
        vt4::LogPrint(L"%ls\n  in %ls\n  patch: %ls\n", games[i].folder.c_str(), vt4::DescribePlace(games[i]).c_str(),
                      patch.c_str());
    }
    return 0;
}

bool HasTextureParts(const std::wstring& folder) {
    return vt4::IsDirectory(folder) && !vt4::FindTextureBundle(folder).parts.empty();
}

// The user's download folder: XDG_DOWNLOAD_DIR, else ~/Downloads.
std::wstring DownloadFolder() {
    std::wstring folder;
    if (vt4::platform::GetEnvVar(L"XDG_DOWNLOAD_DIR", folder) && !folder.empty()) return folder;
    std::wstring home;
    if (vt4::platform::GetEnvVar(L"HOME", home) && !home.empty()) return vt4::JoinPath(home, L"Downloads");
    std::wstring profile;
    if (vt4::platform::GetEnvVar(L"USERPROFILE", profile) && !profile.empty())
        return vt4::JoinPath(profile, L"Downloads");
    return std::wstring();
}

// Where an install looks for the texture bundle files: the folder named with
// --bundles, which must hold them when the textures are asked for; otherwise
// the program's folder, the current directory and the download folder, the
// first that holds them. False for wrong usage.
bool ChooseBundleFolder(bool textures, vt4::RunControls& controls) {
    if (!controls.bundleDir.empty()) {
        controls.bundleDir = AbsoluteFolder(controls.bundleDir);
        controls.bundleSearch = vt4::platform::DisplayPath(controls.bundleDir);
        if (textures && !HasTextureParts(controls.bundleDir)) {
            vt4::LogError(L"vt4patch: --bundles %ls: %ls\nTry 'vt4patch --help'.\n", controls.bundleSearch.c_str(),
                          vt4::IsDirectory(controls.bundleDir)
                              ? L"no texture bundle files (VT4Hire-ModernizationPatch-Textures-*.vt4tex) in this folder"
                              : L"no such folder");
            return false;
        }
        return true;
    }
    if (!textures) return true;
    std::vector<std::wstring> places;
    for (const std::wstring& place :
         {vt4::platform::ModuleDirectory(), vt4::platform::CurrentDirectory(), DownloadFolder()}) {
        if (place.empty()) continue;
        bool known = false;
        for (const std::wstring& p : places) known = known || p == place;
        if (!known) places.push_back(place);
    }
    controls.bundleDir = places.empty() ? std::wstring() : places.front();
    for (const std::wstring& place : places)
        if (HasTextureParts(place)) {
            controls.bundleDir = place;
            break;
        }
    std::wstring searched;
    for (std::size_t i = 0; i < places.size(); ++i)
        searched += (i == 0 ? L"" : i + 1 == places.size() ? L" or " : L", ") + vt4::platform::DisplayPath(places[i]);
    controls.bundleSearch = searched + L" (name their folder with --bundles <folder>)";
    return true;
}

// An update keeps what is installed: each component not switched on or off
// on the command line is taken from the install record (movies, textures)
// and the hook configuration (controls, full company), as the window presets
// its boxes. The note names what is kept and what goes.
vt4::Components UpdateComponents(const vt4::cli::Command& command, const std::wstring& folder, std::wstring& note) {
    vt4::Components components = command.components;
    if (!vt4::IsFile(vt4::JoinPath(folder, vt4::InstallRecordName))) return components;
    struct Item {
        bool& on;
        bool typed;
        int installed;
        const wchar_t* name;
    };
    Item items[] = {
        {components.vt5Controls, command.typed.vt5Controls, vt4::ReadHookSetting(folder, L"controls", L"vt5"),
         L"Vanteon 5-style controls"},
        {components.fullCompany, command.typed.fullCompany, vt4::ReadHookSetting(folder, L"campaign", L"full_company"),
         L"full company"},
        {components.hdMovies, command.typed.hdMovies, vt4::ReadRecordSwitch(folder, vt4::record_key::HdMovies),
         L"upscaled movies"},
        {components.hdTextures, command.typed.hdTextures, vt4::ReadRecordSwitch(folder, vt4::record_key::HdTextures),
         L"upscaled textures"},
    };
    std::wstring kept, removed;
    for (Item& item : items) {
        const bool installed = item.installed == 1;
        if (!item.typed) item.on = installed;
        if (installed && item.on) kept += (kept.empty() ? L"" : L", ") + std::wstring(item.name);
        if (installed && !item.on) removed += (removed.empty() ? L"" : L", ") + std::wstring(item.name);
    }
    note = L"Update: keeps " + (kept.empty() ? std::wstring(L"no optional component") : kept);
    if (!removed.empty()) note += L"; turns off " + removed;
    return components;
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
    // A folder named that is not there is reported before the bundles are.
    if (command.action == CommandAction::Install && !controls.bundleDir.empty() &&
        !ChooseBundleFolder(command.typed.hdTextures && command.components.hdTextures, controls))
        return kUsageError;
    std::wstring folder;
    int status = 0;
    if (!ChooseFolder(command, name, folder, controls, status)) return status;
    vt4::RunResult result = vt4::RunResult::Success;
    switch (command.action) {
        case CommandAction::Install: {
            std::wstring note;
            const vt4::Components components = UpdateComponents(command, folder, note);
            if (!note.empty()) controls.foundNote += (controls.foundNote.empty() ? L"" : L"\n") + note;
            if (controls.bundleDir.empty() && !ChooseBundleFolder(components.hdTextures, controls)) return kUsageError;
            result = vt4::RunInstall(folder, components, controls);
            break;
        }
        case CommandAction::Uninstall:
            // A folder that holds neither the game nor anything the patch noted
            // is not the game folder: nothing there is the patch's to remove, and
            // not even the lock file is made there.
            if (!vt4::IsFile(vt4::JoinPath(folder, vt4::GameExeName)) &&
                !vt4::IsFile(vt4::JoinPath(folder, vt4::InstallRecordName)) &&
                !vt4::IsFile(vt4::JoinPath(folder, vt4::WineOverridesLeftName))) {
                vt4::LogError(
                    L"error: VT4Hire.exe not found in the game folder, and no install record: nothing to "
                    L"uninstall in %ls\n",
                    vt4::platform::DisplayPath(folder).c_str());
                return static_cast<int>(vt4::RunResult::Failed);
            }
            result = vt4::RunUninstall(folder, controls);
            break;
        default: return Status(folder, command, controls);
    }
    // The question found no answer: standard input is closed or not a
    // terminal, as under a script or a launcher.
    if (result == vt4::RunResult::GameRunning && !controls.assumeYes && std::feof(stdin))
        vt4::LogPrint(L"No answer on standard input: use --yes to go ahead without asking.\n");
    return static_cast<int>(result);
}

const wchar_t* HelpOf(const std::wstring& command) {
    if (command == L"install") return kInstallHelp;
    if (command == L"uninstall") return kUninstallHelp;
    if (command == L"status") return kStatusHelp;
    if (command == L"find") return kFindHelp;
    return nullptr;
}

int RunCommand(const std::vector<std::wstring>& args) {
    vt4::cli::Command command = vt4::cli::ParseCommandLine(args);
    if (command.action == vt4::cli::CommandAction::Help) {
        if (const wchar_t* usage = HelpOf(command.helpCommand)) vt4::LogPrint(L"%ls", usage);
        else vt4::LogPrint(kHelp, vt4::ToolVersion);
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

// Started with a double-click, the program has a console of its own that
// closes when it ends: it shows its usage and waits for Enter.
int DoubleClicked() {
    vt4::LogPrint(kHelp, vt4::ToolVersion);
    vt4::LogPrint(
        L"\nvt4patch is a console program: run it from a command prompt, or start the setup program "
        L"for the window.\nPress Enter to close this window.\n");
    wchar_t line[32];
    std::fgetws(line, 32, stdin);
    return 0;
}

}  // namespace

int ConsoleMain(const std::vector<std::wstring>& args) {
    // The runs catch their own exceptions; this is for what lies around them
    // (the command line, the help text).
    try {
        if (args.size() < 2 && vt4::platform::ConsoleIsOwn()) return DoubleClicked();
        return RunCommand(args);
    } catch (...) {
        vt4::LogUnexpectedFailure();
        return static_cast<int>(vt4::RunResult::Failed);
    }
}
