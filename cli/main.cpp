// vt4patch: the console front end of the setup program's engine, for game
// folders on this machine (also inside Wine and Proton prefixes).
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "install/install_run.h"
#include "core/runlog.h"
#include "uninstall/uninstall_run.h"
#include "platform/entry.h"
#include "platform/locations.h"
#include "platform/shortcuts.h"

namespace {

constexpr int kUsageError = 64;

const wchar_t kHelp[] =
    L"vt4patch %ls - modernization patch for Vanteon 4: Hirelings 3.1c\n"
    L"\n"
    L"Usage:\n"
    L"  vt4patch install <game folder> [--yes] [--vt5] [--full-company] [--hd-movies] [--hd-textures]\n"
    L"                   [--bundles <folder>]\n"
    L"  vt4patch uninstall <game folder> [--yes]\n"
    L"  vt4patch --help\n"
    L"\n"
    L"Commands:\n"
    L"  install     Check that the folder holds the supported release 3.1c, show the plan,\n"
    L"              and patch it. An install over a patched folder updates it.\n"
    L"  uninstall   Remove the patch from the folder and put back every file it replaced.\n"
    L"\n"
    L"Options:\n"
    L"  --yes           Go ahead without asking (otherwise the plan is confirmed with y).\n"
    L"  --vt5           Vanteon 5-style controls (throttle and key layout, mouse aim point).\n"
    L"  --full-company  Campaign missions that allow lancemates allow a full company of 7.\n"
    L"  --hd-movies     Install the upscaled movies (an update without it removes them).\n"
    L"  --hd-textures   Install the upscaled textures from the bundle files (*.vt4tex) next to\n"
    L"                  vt4patch (an update without it removes them).\n"
    L"  --bundles <folder>  Look for the texture bundle files in this folder instead.\n"
    L"  --help          Show this text.\n"
    L"\n"
    L"Exit status: 0 success, 1 failed, 2 not the supported release (nothing changed),\n"
    L"3 the game is running or the plan was declined, 64 wrong usage.\n";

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

// Runs what the options ask for, as the setup window's worker thread does.
int Run(const vt4::cli::Command& command) {
    const vt4::InstallOptions& options = command.options;
    const std::wstring gameDir = AbsoluteFolder(options.gameDir);
    const std::wstring bundleDir = command.bundleDir.empty() ? std::wstring() : AbsoluteFolder(command.bundleDir);
    const vt4::RunResult result = options.mode == vt4::RunMode::Uninstall
                                      ? vt4::RunUninstall(gameDir, command.assumeYes)
                                      : vt4::RunInstall(gameDir, command.assumeYes, options.components, bundleDir);
    return static_cast<int>(result);
}

int RunCommand(const std::vector<std::wstring>& args) {
    const vt4::cli::Command command = vt4::cli::ParseCommandLine(args);
    if (command.action == vt4::cli::CommandAction::Help) {
        vt4::LogPrint(kHelp, vt4::ToolVersion);
        return 0;
    }
    if (command.action == vt4::cli::CommandAction::Usage) return Usage(command.problem, command.detail);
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
