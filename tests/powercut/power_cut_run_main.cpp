// vt4powercutrun: one install or uninstall run in a process of its own, with
// the power-cut table in front of the platform: at a chosen mutating
// operation the power goes, the game folder is left as a file system may
// show it after the crash, and the process ends at once.
//   vt4powercutrun <cut at N, 0: never; or before the operation named so> <seed> <state> <report file> <count file>
//                  install <game folder> [--hd-movies] [--hd-textures] [--bundles <folder>]
//   vt4powercutrun <cut at N, 0: never> <seed> <state> <report file> <count file> uninstall <game folder>
// A run that ends by itself writes how many mutating operations it made, and
// whether the table could follow each of them, to the count file and exits
// with its result.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/runlog.h"
#include "core/text.h"
#include "install/install_run.h"
#include "platform/entry.h"
#include "platform/shortcuts.h"
#include "tests/powercut/power_cut_run.h"
#include "tests/support/power_cut_table.h"
#include "tests/support/test_support.h"
#include "uninstall/uninstall_run.h"

namespace {

int Quiet(const wchar_t*) { return 0; }

}  // namespace

int ConsoleMain(const std::vector<std::wstring>& args) {
    using namespace vt4;
    if (args.size() < 8) return 64;
    SinkEvents quiet(Quiet);
    const RunEventsScope quietRun(&quiet);
    const bool com = platform::ComInitialize();

    test::PowerCutPlan plan;
    if (!args[1].empty() && args[1].find_first_not_of(L"0123456789") == std::wstring::npos)
        plan.cutAt = std::stol(args[1]);
    else plan.cutBefore = WideToUtf8(args[1]);
    plan.seed = static_cast<unsigned>(std::stoul(args[2]));
    plan.state = std::stoul(args[3]);
    plan.states = test::PowerCutStates;
    plan.report = args[4];
    plan.exitCode = test::PowerCutExitCode;
    const std::wstring& command = args[6];
    plan.folder = args[7];
    test::InstallPowerCut(plan);

    RunResult result = RunResult::Failed;
    if (command == L"uninstall") {
        result = RunUninstall(plan.folder, true);
    } else if (command == L"install") {
        Components components;
        std::wstring bundles;
        for (std::size_t i = 8; i < args.size(); ++i) {
            if (args[i] == L"--hd-movies") components.hdMovies = true;
            else if (args[i] == L"--hd-textures") components.hdTextures = true;
            else if (args[i] == L"--bundles" && i + 1 < args.size()) bundles = args[++i];
            else return 64;
        }
        result = RunInstall(plan.folder, components, test::Unasked(bundles));
    } else {
        return 64;
    }
    const long operations = test::PowerCutOperations();
    const bool inStep = test::PowerCutInStep();
    if (com) platform::ComUninitialize();
    std::ofstream(std::filesystem::path(args[5])) << operations << "\n" << (inStep ? "in step" : "out of step") << "\n";
    return static_cast<int>(result);
}
