// The console front end's command line, read into what it asks for.
#pragma once

#include <string>
#include <vector>

#include "core/types.h"

namespace vt4::cli {

enum class CommandAction {
    Help,       // print the help text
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
    // --yes, --dry-run and --bundles (its folder as given).
    RunControls controls;
    // --appid: the copy of this Steam app (or non-Steam shortcut) is the
    // game folder; empty for none. --prefix goes to `controls.winePrefix`.
    std::wstring steamAppId;
    const wchar_t* problem = L"";
    std::wstring detail;
};

// Reads the arguments (the program name first). Touches nothing outside.
Command ParseCommandLine(const std::vector<std::wstring>& args);

}  // namespace vt4::cli
