#include "cli/command_line.h"

namespace vt4::cli {
namespace {

Command Usage(const wchar_t* problem, const std::wstring& detail = std::wstring()) {
    Command command;
    command.action = CommandAction::Usage;
    command.problem = problem;
    command.detail = detail;
    return command;
}

bool IsOption(const std::wstring& arg) { return arg.size() > 1 && arg[0] == L'-'; }

// The options each command takes; an option of another command is unknown.
Command ParseRun(const std::vector<std::wstring>& args, CommandAction action) {
    Command command;
    command.action = action;
    const bool install = action == CommandAction::Install;
    const bool changes = install || action == CommandAction::Uninstall;
    const bool status = action == CommandAction::Status;
    const bool find = action == CommandAction::Find;
    Components& components = command.components;
    RunControls& controls = command.controls;
    for (std::size_t i = 2; i < args.size(); ++i) {
        const std::wstring& a = args[i];
        if (changes && (a == L"--yes" || a == L"-y")) controls.assumeYes = true;
        else if (changes && a == L"--dry-run") controls.dryRun = true;
        else if (install && a == L"--vt5") components.vt5Controls = true;
        else if (install && a == L"--full-company") components.fullCompany = true;
        else if (install && a == L"--hd-movies") components.hdMovies = true;
        else if (install && a == L"--hd-textures") components.hdTextures = true;
        else if (install && a == L"--bundles") {
            if (i + 1 >= args.size() || args[i + 1].empty()) return Usage(L"--bundles needs a folder");
            controls.bundleDir = args[++i];
        }
        else if ((install && a == L"--prefix") || (action != CommandAction::Find && a == L"--appid")) {
            if (i + 1 >= args.size() || args[i + 1].empty())
                return Usage(a == L"--prefix" ? L"--prefix needs a folder" : L"--appid needs a number");
            const std::wstring& value = args[++i];
            if (a == L"--prefix") controls.winePrefix = value;
            else if (value.find_first_not_of(L"0123456789") != std::wstring::npos || value.size() > 10)
                return Usage(L"--appid needs a number: ", value);
            else command.steamAppId = value;
        }
        else if (status && a == L"--verbose") command.verbose = true;
        else if ((status || find) && a == L"--json") command.json = true;
        else if (IsOption(a)) return Usage(L"unknown option ", a);
        else if (find) return Usage(L"unexpected argument ", a);
        else if (command.folder.empty()) command.folder = a;
        else return Usage(L"unexpected argument ", a);
    }
    return command;
}

}  // namespace

Command ParseCommandLine(const std::vector<std::wstring>& args) {
    for (std::size_t i = 1; i < args.size(); ++i) {
        const bool help = args[i] == L"--help" || args[i] == L"-h" || (i == 1 && args[i] == L"help");
        const bool version = args[i] == L"--version";
        if (help || version) {
            Command command;
            command.action = help ? CommandAction::Help : CommandAction::Version;
            return command;
        }
    }
    if (args.size() < 2) return Usage(L"missing command");
    const std::wstring& command = args[1];
    if (command == L"install") return ParseRun(args, CommandAction::Install);
    if (command == L"uninstall") return ParseRun(args, CommandAction::Uninstall);
    if (command == L"status") return ParseRun(args, CommandAction::Status);
    if (command == L"find") return ParseRun(args, CommandAction::Find);
    if (IsOption(command)) return Usage(L"unknown option ", command);
    return Usage(L"unknown command ", command);
}

}  // namespace vt4::cli
