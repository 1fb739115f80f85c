// The console front end's command line: arguments separated by NUL bytes.
// Every command line is either help, a command with only its own options, or
// wrong usage with a reason.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "core/text.h"
#include "fuzz_support.h"

using namespace vt4;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::wstring> args = {L"vt4patch"};
    std::string arg;
    for (std::size_t i = 0; i <= size; ++i) {
        if (i == size || data[i] == 0) {
            args.push_back(Utf8ToWide(arg));
            arg.clear();
        } else {
            arg += static_cast<char>(data[i]);
        }
    }
    const cli::Command command = cli::ParseCommandLine(args);
    switch (command.action) {
        case cli::CommandAction::Help:
        case cli::CommandAction::Version: break;
        case cli::CommandAction::Usage:
            VT4_FUZZ_REQUIRE(command.problem != nullptr && command.problem[0] != L'\0');
            break;
        default:
            // An option is never taken for the folder ("-" alone is a name),
            // but after "--", which ends the options.
            VT4_FUZZ_REQUIRE(command.folder.size() < 2 || command.folder[0] != L'-' ||
                             std::find(args.begin(), args.end(), L"--") != args.end());
            VT4_FUZZ_REQUIRE(command.action == cli::CommandAction::Install ||
                             (!command.typed.hdMovies && !command.typed.hdTextures && !command.typed.vt5Controls));
            VT4_FUZZ_REQUIRE(command.action == cli::CommandAction::Status || !command.verbose);
            VT4_FUZZ_REQUIRE(command.action == cli::CommandAction::Status ||
                             command.action == cli::CommandAction::Find || !command.json);
            VT4_FUZZ_REQUIRE(command.action == cli::CommandAction::Install || command.controls.bundleDir.empty());
            VT4_FUZZ_REQUIRE(command.action != cli::CommandAction::Find || command.folder.empty());
            VT4_FUZZ_REQUIRE(command.action == cli::CommandAction::Install ||
                             command.action == cli::CommandAction::Uninstall ||
                             (!command.controls.assumeYes && !command.controls.dryRun));
            break;
    }
    return 0;
}
