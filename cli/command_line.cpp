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

Command ParseInstall(const std::vector<std::wstring>& args) {
    Command command;
    Components& components = command.options.components;
    std::wstring& folder = command.options.gameDir;
    for (std::size_t i = 2; i < args.size(); ++i) {
        const std::wstring& a = args[i];
        if (a == L"--yes") command.assumeYes = true;
        else if (a == L"--vt5") components.vt5Controls = true;
        else if (a == L"--full-company") components.fullCompany = true;
        else if (a == L"--hd-movies") components.hdMovies = true;
        else if (a == L"--hd-textures") components.hdTextures = true;
        else if (a == L"--bundles") {
            if (i + 1 >= args.size() || args[i + 1].empty()) return Usage(L"--bundles needs a folder");
            command.bundleDir = args[++i];
        }
        else if (a.rfind(L"--", 0) == 0) return Usage(L"unknown option ", a);
        else if (folder.empty()) folder = a;
        else return Usage(L"unexpected argument ", a);
    }
    if (folder.empty()) return Usage(L"install needs the game folder");
    command.options.mode = RunMode::Install;
    command.action = CommandAction::Run;
    return command;
}

Command ParseUninstall(const std::vector<std::wstring>& args) {
    Command command;
    std::wstring& folder = command.options.gameDir;
    for (std::size_t i = 2; i < args.size(); ++i) {
        const std::wstring& a = args[i];
        if (a == L"--yes") command.assumeYes = true;
        else if (a.rfind(L"--", 0) == 0) return Usage(L"unknown option ", a);
        else if (folder.empty()) folder = a;
        else return Usage(L"unexpected argument ", a);
    }
    if (folder.empty()) return Usage(L"uninstall needs the game folder");
    command.options.mode = RunMode::Uninstall;
    command.action = CommandAction::Run;
    return command;
}

}  // namespace

Command ParseCommandLine(const std::vector<std::wstring>& args) {
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] == L"--help" || args[i] == L"-h" || (i == 1 && args[i] == L"help")) {
            Command help;
            help.action = CommandAction::Help;
            return help;
        }
    }
    if (args.size() < 2) return Usage(L"missing command");
    const std::wstring& command = args[1];
    if (command == L"install") return ParseInstall(args);
    if (command == L"uninstall") return ParseUninstall(args);
    return Usage(L"unknown command ", command);
}

}  // namespace vt4::cli
