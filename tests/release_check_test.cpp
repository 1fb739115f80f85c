// The one check of the supported release that the preflight, the status check
// and the window's state refresh share.
#include "core/release_check.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "core/types.h"
#include "tests/support/test_support.h"

namespace vt4 {
namespace {

using test::TempDir;

TEST(ReleaseCheck, EachWayAFolderFallsShort) {
    struct Case {
        const char* name;
        std::function<void(const std::wstring& folder)> spoil;
        ReleaseCheck exe;      // CheckGameExe
        ReleaseCheck release;  // VerifyRelease
    };
    const Case cases[] = {
        {"sample", [](const std::wstring&) {}, ReleaseCheck::Supported, ReleaseCheck::Supported},
        {"exe changed",
         [](const std::wstring& folder) {
             test::Bytes exe = test::ReadBytes(folder + L"/VT4Hire.exe");
             exe[exe.size() / 2] ^= 0x01;
             test::WriteBytes(folder + L"/VT4Hire.exe", exe);
         },
         ReleaseCheck::WrongBuild, ReleaseCheck::WrongBuild},
        {"exe gone", [](const std::wstring& folder) { std::remove(test::Narrow(folder + L"/VT4Hire.exe").c_str()); },
         ReleaseCheck::ExeUnreadable, ReleaseCheck::ExeUnreadable},
        {"core file changed", [](const std::wstring& folder) { test::WriteText(folder + L"/VT4Core.dll", "changed"); },
         ReleaseCheck::Supported, ReleaseCheck::CoreFilesDiffer},
    };
    for (const Case& c : cases) {
        TempDir dir;
        test::MakeSampleGame(dir.path());
        c.spoil(dir.path());
        std::string digest;
        test::LogCapture quiet;
        EXPECT_EQ(CheckGameExe(dir.path(), digest), c.exe) << c.name;
        EXPECT_EQ(quiet.text(), L"") << c.name;  // the window's check prints nothing
        EXPECT_EQ(digest.size(), c.exe == ReleaseCheck::ExeUnreadable ? 0u : 64u) << c.name;

        test::LogCapture log;
        std::string printed;
        EXPECT_EQ(VerifyRelease(dir.path(), printed, L"the run's own line\n"), c.release) << c.name;
        EXPECT_EQ(printed, digest) << c.name;
        const bool coreLooked = c.exe == ReleaseCheck::Supported;
        EXPECT_EQ(log.text().find(L"\nVerifying core files:\n") != std::wstring::npos, coreLooked) << c.name;
        EXPECT_EQ(log.text().find(L"the run's own line\n") != std::wstring::npos,
                  c.release == ReleaseCheck::CoreFilesDiffer)
            << c.name;
    }
}

}  // namespace
}  // namespace vt4
