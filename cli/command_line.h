// The console front end's command line, read into what it asks for.
#pragma once

#include <string>
#include <vector>

#include "core/types.h"

namespace vt4::cli {

enum class CommandAction {
    Help,     // print the help text
    Version,  // print the program's version
    Install,  // install or update
    Uninstall,
    Status,
    Find,
    Usage,  // wrong usage: `problem` and `detail` say why
};

struct Command {
    CommandAction action = CommandAction::Usage;
    // The game folder as given, not yet made absolute; empty when none was
    // named (the game is then looked for).
    std::wstring folder;
    // The components asked for; `typed` marks those switched on or off on
    // the command line (--hd-movies, --no-hd-movies), the rest an update
    // takes from what is installed.
    Components components;
    Components typed;
    // --yes (-y), --dry-run and --bundles (its folder as given).
    RunControls controls;
    // --appid: the copy of this Steam app (or non-Steam shortcut) is the
    // game folder; empty for none. --prefix goes to `controls.winePrefix`.
    std::wstring steamAppId;
    // status --verbose: every file, not only the ones with a problem.
    bool verbose = false;
    // status --json, find --json: one object for programs instead of lines.
    bool json = false;
    // The options as typed, each as one word with its value ("--bundles=/x"
    // becomes "--bundles", "/x"), but the folder and --appid: the commands
    // suggested for each of several copies keep them.
    std::vector<std::wstring> options;
    // Help: the command whose usage is asked for ("install --help"); empty
    // for the whole help text.
    std::wstring helpCommand;
    const wchar_t* problem = L"";
    std::wstring detail;
};

// Reads the arguments (the program name first). Touches nothing outside.
// Every argument that starts with '-' (but "-" alone) is an option; one that
// the command does not take is wrong usage, never a folder. "--" ends the
// options: what follows is the folder, whatever its name. An option's value
// follows it as the next argument or after "=" ("--bundles=/x").
Command ParseCommandLine(const std::vector<std::wstring>& args);

}  // namespace vt4::cli
