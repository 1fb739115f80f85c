// The console front end's command line: what each argument list asks for.
#include "cli/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/json_report.h"
#include "platform/display_path.h"
#include "tests/support/test_support.h"

namespace vt4::cli {
namespace {

using test::Narrow;

struct LineCase {
    std::vector<std::wstring> args;  // after the program name
    CommandAction action;
    std::wstring folder;  // or, for wrong usage, the problem and its detail
    bool yes = false, dryRun = false, verbose = false, json = false;
};

TEST(CommandLine, ReadsEachCommandWithItsOwnOptions) {
    using A = CommandAction;
    const LineCase cases[] = {
        {{L"install", L"-y", L"/games/vt4"}, A::Install, L"/games/vt4", true},
        {{L"install", L"--yes", L"--dry-run"}, A::Install, L"", true, true},
        {{L"uninstall", L"-y"}, A::Uninstall, L"", true},
        {{L"status", L"--verbose", L"--json", L"game"}, A::Status, L"game", false, false, true, true},
        {{L"find", L"--json"}, A::Find, L"", false, false, false, true},
        {{L"--version"}, A::Version, L""},
        {{L"status", L"--version"}, A::Version, L""},
        {{L"install", L"-h"}, A::Help, L""},
        {{L"install", L"-"}, A::Install, L"-"},
        {{L"-V"}, A::Version, L""},
        {{L"install", L"--", L"-odd folder"}, A::Install, L"-odd folder"},
        {{L"install", L"--", L"--help"}, A::Install, L"--help"},
        {{L"uninstall", L"--", L"a", L"b"}, A::Usage, L"unexpected argument b"},
        {{L"install", L"--yes=1"}, A::Usage, L"this option takes no value: --yes"},
        {{L"install", L"--appid="}, A::Usage, L"--appid needs a number"},
        {{L"status", L"--appid=12x"}, A::Usage, L"--appid needs a number: 12x"},
        {{L"status", L"--bundles=/x"}, A::Usage, L"unknown option --bundles"},
        {{L"find", L"--prefix", L"/p"}, A::Usage, L"unknown option --prefix"},
        {{L"uninstall", L"--no-hd-movies"}, A::Usage, L"unknown option --no-hd-movies"},
        // Unknown short options are never taken for the folder.
        {{L"install", L"-x", L"game"}, A::Usage, L"unknown option -x"},
        {{L"install", L"-yes"}, A::Usage, L"unknown option -yes"},
        {{L"status", L"-y"}, A::Usage, L"unknown option -y"},
        {{L"status", L"--dry-run"}, A::Usage, L"unknown option --dry-run"},
        {{L"install", L"--verbose"}, A::Usage, L"unknown option --verbose"},
        {{L"uninstall", L"--json"}, A::Usage, L"unknown option --json"},
        {{L"find", L"somewhere"}, A::Usage, L"unexpected argument somewhere"},
        {{L"-v"}, A::Usage, L"unknown option -v"},
        {{L"frobnicate"}, A::Usage, L"unknown command frobnicate"},
        {{}, A::Usage, L"missing command"},
    };
    for (const LineCase& c : cases) {
        std::vector<std::wstring> args{L"vt4patch"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        std::wstring line;
        for (const std::wstring& a : args) line += a + L" ";
        SCOPED_TRACE(Narrow(line));
        const Command command = ParseCommandLine(args);
        EXPECT_EQ(command.action, c.action);
        if (c.action == A::Usage) {
            EXPECT_EQ(Narrow(command.problem + command.detail), Narrow(c.folder));
            continue;
        }
        EXPECT_EQ(Narrow(command.folder), Narrow(c.folder));
        EXPECT_EQ(command.controls.assumeYes, c.yes);
        EXPECT_EQ(command.controls.dryRun, c.dryRun);
        EXPECT_EQ(command.verbose, c.verbose);
        EXPECT_EQ(command.json, c.json);
    }
}

// Values after "=" or as the next argument, switches on and off, per-command
// help, and the options kept as typed for the commands suggested later.
TEST(CommandLine, ValuesSwitchesAndHelpOfOneCommand) {
    Command c = ParseCommandLine({L"vt4patch", L"install", L"--bundles=/x", L"--appid=123", L"--prefix", L"/p",
                                  L"--no-hd-movies", L"--vt5", L"-y"});
    ASSERT_EQ(c.action, CommandAction::Install);
    EXPECT_EQ(Narrow(c.controls.bundleDir), "/x");
    EXPECT_EQ(Narrow(c.steamAppId), "123");
    EXPECT_EQ(Narrow(c.controls.winePrefix), "/p");
    EXPECT_FALSE(c.components.hdMovies);
    EXPECT_TRUE(c.typed.hdMovies);
    EXPECT_TRUE(c.components.vt5Controls);
    EXPECT_TRUE(c.typed.vt5Controls);
    EXPECT_FALSE(c.typed.hdTextures);
    EXPECT_FALSE(c.typed.fullCompany);
    const std::vector<std::wstring> kept{L"--bundles", L"/x", L"--prefix", L"/p", L"--no-hd-movies", L"--vt5", L"-y"};
    EXPECT_EQ(c.options, kept);

    c = ParseCommandLine({L"vt4patch", L"status", L"--prefix=/p", L"--appid", L"7"});
    ASSERT_EQ(c.action, CommandAction::Status);
    EXPECT_EQ(Narrow(c.controls.winePrefix), "/p");
    EXPECT_EQ(Narrow(c.steamAppId), "7");

    for (const std::vector<std::wstring>& args : {std::vector<std::wstring>{L"vt4patch", L"install", L"--help"},
                                                  {L"vt4patch", L"help", L"install"},
                                                  {L"vt4patch", L"install", L"/g", L"-h"}}) {
        c = ParseCommandLine(args);
        EXPECT_EQ(c.action, CommandAction::Help);
        EXPECT_EQ(Narrow(c.helpCommand), "install");
    }
    EXPECT_EQ(ParseCommandLine({L"vt4patch", L"--help"}).helpCommand, L"");
}

TEST(Json, StringsEscapeQuotesBackslashesAndControlCharacters) {
    const std::pair<std::wstring, std::wstring> cases[] = {
        {L"", L"\"\""},
        {L"C:\\Games\\VT4", L"\"C:\\\\Games\\\\VT4\""},
        {L"say \"hi\"", L"\"say \\\"hi\\\"\""},
        {L"a\nb\tc\x01\x7f", L"\"a\\u000ab\\u0009c\\u0001\\u007f\""},
        {L"Gr\u00fc\u00dfe /tmp", L"\"Gr\u00fc\u00dfe /tmp\""},
    };
    for (const auto& [text, json] : cases) EXPECT_EQ(Narrow(JsonString(text)), Narrow(json)) << Narrow(text);
}

TEST(Json, StatusIsOneObjectWithEveryField) {
    StatusReport report;
    report.folder = L"/games/vt4";
    report.release = L"supported";
    report.exeDigest = "ab";
    report.patch = L"installed";
    report.version = "3.0.0";
    report.installedUtc = "2026-12-17T02:00:00Z";
    report.components = {L"upscaled movies"};
    report.files = {{L"vt4patch-hd\\intro.mp4", L"changed"}};
    report.overridesPlace = L"/pfx/user.reg";
    report.overrides = {{"ddraw", "builtin", L"builtin"}};
    report.problems = 2;
    report.result = StatusResult::ChangedOrMissing;
    const std::string json = Narrow(StatusJson(report));
    // Names with the system's separator, as in the lines status prints.
    const std::string name = Narrow(JsonString(platform::DisplayPath(L"vt4patch-hd\\intro.mp4")));
    EXPECT_EQ(json,
              "{\"folder\":\"/games/vt4\",\"result\":1,\"release\":\"supported\",\"exe_sha256\":\"ab\","
              "\"interrupted_run\":\"none\",\"patch\":\"installed\",\"version\":\"3.0.0\","
              "\"installed_utc\":\"2026-12-17T02:00:00Z\",\"components\":[\"upscaled movies\"],"
              "\"files\":[{\"name\":" +
                  name +
                  ",\"state\":\"changed\"}],"
                  "\"wine_overrides\":{\"place\":\"/pfx/user.reg\",\"readable\":true,"
                  "\"values\":[{\"dll\":\"ddraw\",\"mode\":\"builtin\",\"state\":\"builtin\"}]},\"problems\":2}\n");
}

}  // namespace
}  // namespace vt4::cli
