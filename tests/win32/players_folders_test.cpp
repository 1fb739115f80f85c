// Game folders as Windows players have them: a copy from a CD-ROM whose every
// file is read-only, and a settings file that a scanner or a launcher holds
// open for a moment when the install starts.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>

#include "core/text.h"
#include "core/types.h"
#include "install/install_run.h"
#include "tests/support/test_support.h"
#include "uninstall/uninstall_run.h"

namespace vt4 {
namespace {

namespace fs = std::filesystem;

// The attributes of every file below `folder`, by relative path.
std::map<std::wstring, DWORD> FileAttributes(const std::wstring& folder) {
    std::map<std::wstring, DWORD> attributes;
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(folder))) {
        if (!entry.is_regular_file()) continue;
        const std::wstring path = entry.path().wstring();
        attributes[fs::relative(entry.path(), fs::path(folder)).wstring()] = GetFileAttributesW(path.c_str());
    }
    return attributes;
}

void MakeEveryFileReadOnly(const std::wstring& folder) {
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(folder))) {
        if (entry.is_regular_file())
            ASSERT_TRUE(SetFileAttributesW(entry.path().wstring().c_str(), FILE_ATTRIBUTE_READONLY));
    }
}

bool IsReadOnly(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
}

Components WithMovies() {
    Components components;
    components.hdMovies = true;
    return components;
}

TEST(PlayersFolders, ACdCopyInstallsUpdatesAndUninstallsBackToTheSameBytesAndAttributes) {
    test::TempDir game, bundles;
    test::MakeSampleGame(game.path());
    MakeEveryFileReadOnly(game.path());
    const test::Snapshot before = test::TakeSnapshot(game.path());
    const std::map<std::wstring, DWORD> attributes = FileAttributes(game.path());
    ASSERT_TRUE(IsReadOnly(game / "options.ini"));

    {
        test::LogCapture capture;
        ASSERT_EQ(RunInstall(game.path(), true, WithMovies(), bundles.path()), RunResult::Success)
            << test::Narrow(capture.text());
    }
    // The settings are the patch's, and the file and its backup are as
    // read-only as the file was.
    EXPECT_NE(test::ReadText(game / "options.ini").find("windowed=true"), std::string::npos);
    EXPECT_TRUE(IsReadOnly(game / "options.ini"));
    EXPECT_TRUE(IsReadOnly(game / "options.ini.vt4patch-backup"));
    EXPECT_TRUE(test::Exists(game / "Assets/Binaries/imagehlp.dll.vt4patch-disabled"));
    EXPECT_TRUE(IsReadOnly(game / "Assets/Binaries/imagehlp.dll.vt4patch-disabled"));

    {
        test::LogCapture capture;
        ASSERT_EQ(RunInstall(game.path(), true, WithMovies(), bundles.path()), RunResult::Success)
            << test::Narrow(capture.text());
    }
    test::LogCapture capture;
    ASSERT_EQ(RunUninstall(game.path(), true), RunResult::Success) << test::Narrow(capture.text());
    EXPECT_EQ(capture.text().find(L"warning: "), std::wstring::npos) << test::Narrow(capture.text());
    EXPECT_EQ(test::DiffSnapshots(before, test::TakeSnapshot(game.path())), "");
    EXPECT_EQ(FileAttributes(game.path()), attributes);
}

// Another program opens `path` without sharing and keeps it open for
// `milliseconds`; the constructor returns once it has it.
class HeldFile {
public:
    HeldFile(const std::wstring& path, int milliseconds) {
        HANDLE opened = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        held_ = opened != INVALID_HANDLE_VALUE;
        thread_ = std::thread([opened, milliseconds] {
            std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
            if (opened != INVALID_HANDLE_VALUE) CloseHandle(opened);
        });
    }
    ~HeldFile() { thread_.join(); }
    bool held() const { return held_; }

private:
    bool held_ = false;
    std::thread thread_;
};

TEST(PlayersFolders, AnOptionsIniHeldOpenForAMomentWhenTheInstallStartsIsWaitedFor) {
    test::TempDir game, bundles;
    test::MakeSampleGame(game.path());
    test::LogCapture capture;
    RunResult result;
    {
        HeldFile held(game / "options.ini", 1500);
        ASSERT_TRUE(held.held());
        result = RunInstall(game.path(), true, Components(), bundles.path());
    }
    ASSERT_EQ(result, RunResult::Success) << test::Narrow(capture.text());
    EXPECT_NE(test::ReadText(game / "options.ini").find("windowed=true"), std::string::npos);
}

TEST(PlayersFolders, AFileHeldPastTheRetriesFailsNamingTheFileAndItsHolder) {
    test::TempDir game, bundles;
    test::MakeSampleGame(game.path());
    const test::Snapshot before = test::TakeSnapshot(game.path());
    test::LogCapture capture;
    RunResult result;
    std::chrono::steady_clock::duration took;
    {
        HeldFile held(game / "options.ini", 6000);
        ASSERT_TRUE(held.held());
        const auto started = std::chrono::steady_clock::now();
        result = RunInstall(game.path(), true, Components(), bundles.path());
        took = std::chrono::steady_clock::now() - started;
    }
    EXPECT_EQ(result, RunResult::Failed);
    const std::wstring log = capture.text();
    EXPECT_NE(log.find(L"error: could not read options.ini\nerror: options.ini is in use by "), std::wstring::npos)
        << test::Narrow(log);
    // The retries are bounded: the run gave up well before the holder let go.
    EXPECT_LT(took, std::chrono::seconds(5));
    EXPECT_EQ(test::DiffSnapshots(before, test::TakeSnapshot(game.path())), "");
}

}  // namespace
}  // namespace vt4
