// The console front end's command line, read into what it asks for.
#pragma once

#include <string>
#include <vector>

#include "core/types.h"

namespace vt4::cli {

enum class CommandAction {
    Help,       // print the help text
    Version,    // print the program's version
    Install,    // install or update
    Uninstall,
    Status,
    Find,
    Usage,      // wrong usage: `problem` and `detail` say why
};

struct Command {
    CommandAction action = CommandAction::Usage;
    // The game folder as given, not yet made absolute; empty when none was
    // named (the game is then looked for).
    std::wstring folder;
    Components components;
    // --yes (-y), --dry-run and --bundles (its folder as given).
    RunControls controls;
    // --appid: the copy of this Steam app (or non-Steam shortcut) is the
    // game folder; empty for none. --prefix goes to `controls.winePrefix`.
    std::wstring steamAppId;
    // status --verbose: every file, not only the ones with a problem.
    bool verbose = false;
    // status --json, find --json: one object for programs instead of lines.
    bool json = false;
    const wchar_t* problem = L"";
    std::wstring detail;
};

// Reads the arguments (the program name first). Touches nothing outside.
// Every argument that starts with '-' (but "-" alone) is an option; one that
// the command does not take is wrong usage, never a folder.
Command ParseCommandLine(const std::vector<std::wstring>& args);

}  // namespace vt4::cli
