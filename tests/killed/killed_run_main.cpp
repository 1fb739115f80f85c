// vt4killedrun: one install or uninstall run in a process of its own, which
// the crash tests end at a chosen mutating operation, as a kill would.
//   vt4killedrun <end at N, 0: never> <count file> install <game folder> [--hd-movies] [--hd-textures]
//                [--bundles <folder>]
//   vt4killedrun <end at N, 0: never> <count file> uninstall <game folder>
// A run that ends by itself writes how many mutating operations it made to
// the count file and exits with its result.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/runlog.h"
#include "install/install_run.h"
#include "platform/entry.h"
#include "tests/support/fault_table.h"
#include "platform/shortcuts.h"
#include "tests/killed/killed_run.h"
#include "uninstall/uninstall_run.h"

namespace {

int Quiet(const wchar_t*) { return 0; }

}  // namespace

int ConsoleMain(const std::vector<std::wstring>& args) {
    using namespace vt4;
    if (args.size() < 5) return 64;
    // The run prints nothing: the tests look at the folder, not the output.
    SinkEvents quiet(Quiet);
    const RunEventsScope quietRun(&quiet);
    // The shortcuts are written through COM on Windows, as on the window's worker.
    const bool com = platform::ComInitialize();

    test::fault::Reset();
    test::fault::EndProcessAtNth(std::stol(args[1]), test::KilledExitCode);
    const std::wstring& command = args[3];
    const std::wstring& gameDir = args[4];
    RunResult result = RunResult::Failed;
    if (command == L"uninstall") {
        result = RunUninstall(gameDir, true);
    } else if (command == L"install") {
        Components components;
        std::wstring bundles;
        for (std::size_t i = 5; i < args.size(); ++i) {
            if (args[i] == L"--hd-movies") components.hdMovies = true;
            else if (args[i] == L"--hd-textures") components.hdTextures = true;
            else if (args[i] == L"--bundles" && i + 1 < args.size()) bundles = args[++i];
            else return 64;
        }
        RunControls controls;
        controls.assumeYes = true;
        controls.bundleDir = bundles;
        result = RunInstall(gameDir, components, controls);
    } else {
        return 64;
    }
    const long operations = test::fault::Count();
    if (com) platform::ComUninitialize();
    std::ofstream(std::filesystem::path(args[2])) << operations << "\n";
    return static_cast<int>(result);
}
