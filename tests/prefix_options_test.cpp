// The console's options that choose the game's Steam copy and the prefix of
// its DLL overrides.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/command_line.h"
#include "tests/support/test_support.h"

namespace vt4::cli {
namespace {

TEST(PrefixOptions, PrefixAndAppIdAreReadWhereTheyApply) {
    const struct {
        std::vector<std::wstring> args;
        CommandAction action;
        std::wstring prefix, appId, folder, problem;
    } cases[] = {
        {{L"install", L"--prefix", L"/p/pfx", L"--appid", L"2981350", L"--yes"},
         CommandAction::Install,
         L"/p/pfx",
         L"2981350",
         L"",
         L""},
        {{L"install", L"game", L"--prefix", L"pfx"}, CommandAction::Install, L"pfx", L"", L"game", L""},
        {{L"uninstall", L"--appid", L"7"}, CommandAction::Uninstall, L"", L"7", L"", L""},
        {{L"status", L"--appid", L"4294967295"}, CommandAction::Status, L"", L"4294967295", L"", L""},
        {{L"install", L"--prefix"}, CommandAction::Usage, L"", L"", L"", L"--prefix needs a folder"},
        {{L"install", L"--prefix", L""}, CommandAction::Usage, L"", L"", L"", L"--prefix needs a folder"},
        {{L"install", L"--appid"}, CommandAction::Usage, L"", L"", L"", L"--appid needs a number"},
        {{L"install", L"--appid", L"12a"}, CommandAction::Usage, L"", L"", L"", L"--appid needs a number: 12a"},
        {{L"install", L"--appid", L"12345678901"},
         CommandAction::Usage,
         L"",
         L"",
         L"",
         L"--appid needs a number: 12345678901"},
        {{L"uninstall", L"--prefix", L"pfx"}, CommandAction::Uninstall, L"pfx", L"", L"", L""},
        {{L"status", L"--prefix=pfx"}, CommandAction::Status, L"pfx", L"", L"", L""},
        {{L"find", L"--prefix", L"pfx"}, CommandAction::Usage, L"", L"", L"", L"unknown option --prefix"},
        {{L"find", L"--appid", L"7"}, CommandAction::Usage, L"", L"", L"", L"unknown option --appid"},
    };
    for (const auto& c : cases) {
        std::vector<std::wstring> args{L"vt4patch"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Command command = ParseCommandLine(args);
        const std::string shown = test::Narrow(args[1] + L" " + args[2]);
        EXPECT_EQ(command.action, c.action) << shown;
        EXPECT_EQ(command.controls.winePrefix, c.prefix) << shown;
        EXPECT_EQ(command.steamAppId, c.appId) << shown;
        EXPECT_EQ(command.folder, c.folder) << shown;
        EXPECT_EQ(std::wstring(command.problem) + command.detail, c.problem) << shown;
    }
}

}  // namespace
}  // namespace vt4::cli
