// The install run's checks before anything is planned.
#include <gtest/gtest.h>

#include "core/payload.h"
#include "install/preflight.h"
#include "core/types.h"
#include "tests/support/fault_table.h"
#include "tests/support/test_support.h"
#include "platform/display_path.h"

namespace vt4 {
namespace {

using test::LogCapture;
using test::TempDir;

const std::wstring kHeaderEnd = L"\n\n";

class Preflight : public testing::Test {
protected:
    void SetUp() override { test::MakeSampleGame(dir_.path()); }
    void TearDown() override { test::fault::Reset(); }

    RunResult Run(const std::wstring& folder) {
        capture_.Clear();
        HookPayload payload;
        RunResult r = RunResult::Success;
        const bool passed = RunPreflight(folder, payload, r);
        EXPECT_EQ(passed, r == RunResult::Success);
        log_ = capture_.text();
        return r;
    }
    bool Logged(const std::wstring& text) const { return log_.find(text) != std::wstring::npos; }

    TempDir dir_;
    LogCapture capture_;
    std::wstring log_;
};

TEST_F(Preflight, FreshSampleGamePasses) {
    const test::Snapshot before = test::TakeSnapshot(dir_.path());
    EXPECT_EQ(Run(dir_.path()), RunResult::Success);
    EXPECT_EQ(log_.rfind(L"vt4patch 3.0.0 - install\nInstall: " + dir_.path() + L"\n\n", 0), 0u);
    EXPECT_TRUE(Logged(L"VT4Hire.exe SHA-256: " + std::wstring(SupportedExeDigest, SupportedExeDigest + 64) + L"\n"));
    EXPECT_TRUE(Logged(L"\nVerifying core files:\nCore manifest: 32 verified, 0 missing, 0 mismatch (32 entries)\n"));
    EXPECT_FALSE(Logged(L"error:"));
    EXPECT_EQ(test::DiffSnapshots(before, test::TakeSnapshot(dir_.path())), "");
}

TEST_F(Preflight, MissingFolderOrAFileInsteadFails) {
    for (const std::wstring& folder : {dir_ / "nothing-here", dir_ / "VT4Hire.exe"}) {
        EXPECT_EQ(Run(folder), RunResult::Failed);
        EXPECT_EQ(log_, L"vt4patch 3.0.0 - install\nInstall: " + folder + L"\n\nerror: install directory not found\n");
    }
}

TEST_F(Preflight, ExecutableMissingOrADirectory) {
    TempDir empty;
    EXPECT_EQ(Run(empty.path()), RunResult::Failed);
    EXPECT_TRUE(Logged(L"\n\nerror: VT4Hire.exe not found in the install directory\n"));

    TempDir odd;
    test::WriteText(odd / "VT4Hire.exe/inside.txt", "x");
    EXPECT_EQ(Run(odd.path()), RunResult::Failed);
    EXPECT_TRUE(Logged(L"error: VT4Hire.exe not found in the install directory\n"));
}

TEST_F(Preflight, ExecutableChangedByOneByteIsUnsupported) {
    test::Bytes exe = test::ReadBytes(dir_ / "VT4Hire.exe");
    exe[exe.size() / 2] ^= 0x01;
    test::WriteBytes(dir_ / "VT4Hire.exe", exe);
    EXPECT_EQ(Run(dir_.path()), RunResult::UnsupportedInstall);
    EXPECT_TRUE(Logged(L"error: unsupported VT4Hire.exe build\nexpected: " +
                       std::wstring(SupportedExeDigest, SupportedExeDigest + 64) + L"\nactual:   "));
    EXPECT_FALSE(Logged(L"Verifying core files"));  // the manifest is not examined
}

TEST_F(Preflight, ChangedAndMissingCoreFilesAreAllReported) {
    test::WriteText(dir_ / "VT4Core.dll", "changed");
    std::remove(test::Narrow(dir_ / "Assets/Binaries/vt4input.dll").c_str());
    EXPECT_EQ(Run(dir_.path()), RunResult::UnsupportedInstall);
    EXPECT_TRUE(Logged(platform::DisplayPath(L"  mismatch: " + dir_.path() + L"\\VT4Core.dll\n            expected ")));
    EXPECT_TRUE(Logged(platform::DisplayPath(L"  missing : " + dir_.path() + L"\\Assets\\Binaries\\vt4input.dll\n")));
    EXPECT_TRUE(
        Logged(L"Core manifest: 30 verified, 1 missing, 1 mismatch (32 entries)\n"
               L"\nerror: this install does not match the supported 3.1c baseline. Nothing was changed.\n"));
}

TEST_F(Preflight, MissingEmbeddedManifestRefusesTheFolder) {
    test::fault::HidePayload(PayloadCoreManifest);
    EXPECT_EQ(Run(dir_.path()), RunResult::UnsupportedInstall);
    EXPECT_TRUE(
        Logged(L"error: embedded core manifest is missing\n"
               L"\nerror: this install does not match the supported 3.1c baseline."));
}

TEST_F(Preflight, MissingHookPayloadFails) {
    for (int id : {PayloadDinput, PayloadDdraw, PayloadHookTemplate}) {
        test::fault::Reset();
        test::fault::HidePayload(id);
        EXPECT_EQ(Run(dir_.path()), RunResult::Failed) << id;
        EXPECT_TRUE(Logged(L"(32 entries)\nerror: embedded hook payload is missing\n")) << id;
    }
}

}  // namespace
}  // namespace vt4
