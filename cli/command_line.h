// The console front end's command line, read into what it asks for.
#pragma once

#include <string>
#include <vector>

#include "install/install_run.h"

namespace vt4::cli {

enum class CommandAction {
    Help,   // print the help text
    Run,    // run `options`
    Usage,  // wrong usage: `problem` and `detail` say why
};

struct Command {
    CommandAction action = CommandAction::Usage;
    InstallOptions options;  // the game folder as given, not yet made absolute
    bool assumeYes = false;
    std::wstring bundleDir;  // as given; empty when --bundles was not given
    const wchar_t* problem = L"";
    std::wstring detail;
};

// Reads the arguments (the program name first). Touches nothing outside.
Command ParseCommandLine(const std::vector<std::wstring>& args);

}  // namespace vt4::cli
