#include "ui/command_line.h"

#include <windows.h>
#include <shellapi.h>

#include "core/text.h"

namespace vt4::ui {
namespace {

bool SameSwitch(const std::wstring& arg, const wchar_t* name) {
    std::size_t i = 0;
    for (; i < arg.size() && name[i] != L'\0'; ++i) {
        if (AsciiLower(arg[i]) != name[i]) return false;
    }
    return i == arg.size() && name[i] == L'\0';
}

}  // namespace

CommandLineChoices ParseCommandLine(const std::vector<std::wstring>& args) {
    CommandLineChoices choices;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::wstring& arg = args[i];
        if (SameSwitch(arg, L"--dir")) {
            if (i + 1 < args.size()) choices.folder = args[++i];
        } else if (SameSwitch(arg, L"--vt5")) {
            choices.vt5Controls = true;
        } else if (SameSwitch(arg, L"--full-company")) {
            choices.fullCompany = true;
        } else if (SameSwitch(arg, L"--hd-movies")) {
            choices.hdMovies = Choice::On;
        } else if (SameSwitch(arg, L"--no-hd-movies")) {
            choices.hdMovies = Choice::Off;
        } else if (SameSwitch(arg, L"--hd-textures")) {
            choices.hdTextures = Choice::On;
        } else if (SameSwitch(arg, L"--no-hd-textures")) {
            choices.hdTextures = Choice::Off;
        }
    }
    return choices;
}

CommandLineChoices ReadProcessCommandLine() {
    int count = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!argv) return CommandLineChoices();
    std::vector<std::wstring> args(argv, argv + count);
    LocalFree(argv);
    return ParseCommandLine(args);
}

std::wstring BuildRelaunchParameters(const std::wstring& folder, bool vt5Controls, bool fullCompany, bool hdMovies,
                                     bool hdTextures) {
    std::size_t trailing = 0;
    while (trailing < folder.size() && folder[folder.size() - 1 - trailing] == L'\\') ++trailing;
    std::wstring parameters = L"--dir \"" + folder + std::wstring(trailing, L'\\') + L"\"";
    if (vt5Controls) parameters += L" --vt5";
    if (fullCompany) parameters += L" --full-company";
    parameters += hdMovies ? L" --hd-movies" : L" --no-hd-movies";
    parameters += hdTextures ? L" --hd-textures" : L" --no-hd-textures";
    return parameters;
}

}  // namespace vt4::ui
