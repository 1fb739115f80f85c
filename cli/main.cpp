// vt4patch: the console front end of the setup program's engine, for game
// folders on this machine (also inside Wine and Proton prefixes).
#include <string>
#include <vector>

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
int Run(const vt4::InstallOptions& options, bool assumeYes, const std::wstring& bundleDir = std::wstring()) {
    const vt4::RunResult result = options.mode == vt4::RunMode::Uninstall
                                      ? vt4::RunUninstall(options.gameDir, assumeYes)
                                      : vt4::RunInstall(options.gameDir, assumeYes, options.components, bundleDir);
    return static_cast<int>(result);
}

int Install(const std::vector<std::wstring>& args) {
    std::wstring folder, bundleDir;
    bool assumeYes = false;
    vt4::InstallOptions options;
    vt4::Components& components = options.components;
    for (std::size_t i = 2; i < args.size(); ++i) {
        const std::wstring& a = args[i];
        if (a == L"--yes") assumeYes = true;
        else if (a == L"--vt5") components.vt5Controls = true;
        else if (a == L"--full-company") components.fullCompany = true;
        else if (a == L"--hd-movies") components.hdMovies = true;
        else if (a == L"--hd-textures") components.hdTextures = true;
        else if (a == L"--bundles") {
            if (i + 1 >= args.size() || args[i + 1].empty()) return Usage(L"--bundles needs a folder");
            bundleDir = AbsoluteFolder(args[++i]);
        }
        else if (a.rfind(L"--", 0) == 0) return Usage(L"unknown option ", a);
        else if (folder.empty()) folder = a;
        else return Usage(L"unexpected argument ", a);
    }
    if (folder.empty()) return Usage(L"install needs the game folder");
    options.gameDir = AbsoluteFolder(folder);
    options.mode = vt4::RunMode::Install;
    return Run(options, assumeYes, bundleDir);
}

int Uninstall(const std::vector<std::wstring>& args) {
    std::wstring folder;
    bool confirmed = false;
    for (std::size_t i = 2; i < args.size(); ++i) {
        const std::wstring& a = args[i];
        if (a == L"--yes") confirmed = true;
        else if (a.rfind(L"--", 0) == 0) return Usage(L"unknown option ", a);
        else if (folder.empty()) folder = a;
        else return Usage(L"unexpected argument ", a);
    }
    if (folder.empty()) return Usage(L"uninstall needs the game folder");
    vt4::InstallOptions options;
    options.gameDir = AbsoluteFolder(folder);
    options.mode = vt4::RunMode::Uninstall;
    return Run(options, confirmed);
}

int RunCommand(const std::vector<std::wstring>& args) {
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] == L"--help" || args[i] == L"-h" || (i == 1 && args[i] == L"help")) {
            vt4::LogPrint(kHelp, vt4::ToolVersion);
            return 0;
        }
    }
    if (args.size() < 2) return Usage(L"missing command");
    const std::wstring& command = args[1];
    // The install run writes its shortcuts through COM on Windows.
    const bool com = vt4::platform::ComInitialize();
    const int status = command == L"install"     ? Install(args)
                       : command == L"uninstall" ? Uninstall(args)
                                                 : Usage(L"unknown command ", command);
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
