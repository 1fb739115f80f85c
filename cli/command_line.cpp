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

bool IsHelp(const std::wstring& arg) { return arg == L"--help" || arg == L"-h"; }
bool IsVersion(const std::wstring& arg) { return arg == L"--version" || arg == L"-V"; }

struct Flag {
    const wchar_t* name;
    bool install, uninstall, status, find;  // the commands that take it
};

// The options each command takes; an option of another command is unknown.
constexpr Flag kFlags[] = {
    {L"--yes", true, true, false, false},
    {L"-y", true, true, false, false},
    {L"--dry-run", true, true, false, false},
    {L"--vt5", true, false, false, false},
    {L"--no-vt5", true, false, false, false},
    {L"--full-company", true, false, false, false},
    {L"--no-full-company", true, false, false, false},
    {L"--hd-movies", true, false, false, false},
    {L"--no-hd-movies", true, false, false, false},
    {L"--hd-textures", true, false, false, false},
    {L"--no-hd-textures", true, false, false, false},
    {L"--verbose", false, false, true, false},
    {L"--json", false, false, true, true},
};
constexpr Flag kValued[] = {
    {L"--bundles", true, false, false, false},
    {L"--prefix", true, true, true, false},
    {L"--appid", true, true, true, false},
};

bool Takes(const Flag& flag, CommandAction action) {
    switch (action) {
        case CommandAction::Install: return flag.install;
        case CommandAction::Uninstall: return flag.uninstall;
        case CommandAction::Status: return flag.status;
        case CommandAction::Find: return flag.find;
        default: return false;
    }
}

const Flag* Lookup(const Flag* flags, std::size_t count, const std::wstring& name, CommandAction action) {
    for (std::size_t i = 0; i < count; ++i)
        if (name == flags[i].name && Takes(flags[i], action)) return &flags[i];
    return nullptr;
}

void SetFlag(Command& command, const std::wstring& a) {
    Components& on = command.components;
    Components& typed = command.typed;
    const bool no = a.starts_with(L"--no-");
    const std::wstring name = no ? L"--" + a.substr(5) : a;
    if (a == L"--yes" || a == L"-y") command.controls.assumeYes = true;
    else if (a == L"--dry-run") command.controls.dryRun = true;
    else if (a == L"--verbose") command.verbose = true;
    else if (a == L"--json") command.json = true;
    else if (name == L"--vt5") on.vt5Controls = !no, typed.vt5Controls = true;
    else if (name == L"--full-company") on.fullCompany = !no, typed.fullCompany = true;
    else if (name == L"--hd-movies") on.hdMovies = !no, typed.hdMovies = true;
    else if (name == L"--hd-textures") on.hdTextures = !no, typed.hdTextures = true;
}

Command ParseRun(const std::vector<std::wstring>& args, CommandAction action) {
    Command command;
    command.action = action;
    bool optionsEnded = false;
    for (std::size_t i = 2; i < args.size(); ++i) {
        const std::wstring& arg = args[i];
        if (optionsEnded || !IsOption(arg)) {
            if (action == CommandAction::Find) return Usage(L"unexpected argument ", arg);
            if (!command.folder.empty()) return Usage(L"unexpected argument ", arg);
            command.folder = arg;
            continue;
        }
        if (arg == L"--") {
            optionsEnded = true;
            continue;
        }
        // --name=value
        const std::size_t eq = arg.starts_with(L"--") ? arg.find(L'=') : std::wstring::npos;
        const std::wstring name = eq == std::wstring::npos ? arg : arg.substr(0, eq);
        if (Lookup(kFlags, std::size(kFlags), name, action)) {
            if (eq != std::wstring::npos) return Usage(L"this option takes no value: ", name);
            SetFlag(command, name);
            command.options.push_back(name);
            continue;
        }
        if (!Lookup(kValued, std::size(kValued), name, action)) return Usage(L"unknown option ", name);
        std::wstring value;
        if (eq != std::wstring::npos) value = arg.substr(eq + 1);
        else if (i + 1 < args.size()) value = args[++i];
        if (value.empty())
            return Usage(name == L"--appid"    ? L"--appid needs a number"
                         : name == L"--prefix" ? L"--prefix needs a folder"
                                               : L"--bundles needs a folder");
        if (name == L"--appid") {
            if (value.find_first_not_of(L"0123456789") != std::wstring::npos || value.size() > 10)
                return Usage(L"--appid needs a number: ", value);
            command.steamAppId = value;
            continue;
        }
        if (name == L"--prefix") command.controls.winePrefix = value;
        else command.controls.bundleDir = value;
        command.options.push_back(name);
        command.options.push_back(value);
    }
    return command;
}

CommandAction ActionOf(const std::wstring& name) {
    if (name == L"install") return CommandAction::Install;
    if (name == L"uninstall") return CommandAction::Uninstall;
    if (name == L"status") return CommandAction::Status;
    if (name == L"find") return CommandAction::Find;
    return CommandAction::Usage;
}

}  // namespace

Command ParseCommandLine(const std::vector<std::wstring>& args) {
    // Help and version win wherever they stand among the options.
    for (std::size_t i = 1; i < args.size() && args[i] != L"--"; ++i) {
        const bool help = IsHelp(args[i]) || (i == 1 && args[i] == L"help");
        if (help || IsVersion(args[i])) {
            Command command;
            command.action = help ? CommandAction::Help : CommandAction::Version;
            if (help && i > 1 && ActionOf(args[1]) != CommandAction::Usage) command.helpCommand = args[1];
            if (help && i == 1 && args[i] == L"help" && args.size() > 2 && ActionOf(args[2]) != CommandAction::Usage)
                command.helpCommand = args[2];
            return command;
        }
    }
    if (args.size() < 2) return Usage(L"missing command");
    const std::wstring& name = args[1];
    const CommandAction action = ActionOf(name);
    if (action != CommandAction::Usage) return ParseRun(args, action);
    if (IsOption(name)) return Usage(L"unknown option ", name);
    return Usage(L"unknown command ", name);
}

}  // namespace vt4::cli
