// Game folders as Windows players have them: a copy from a CD-ROM whose every
// file is read-only, and a settings file that a scanner or a launcher holds
// open for a moment when the install starts, and a game below Program Files
// whose options.ini has a shadow copy in the VirtualStore.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "core/text.h"
#include "core/types.h"
#include "core/install_record.h"
#include "install/install_run.h"
#include "platform/failure_note.h"
#include "platform/held_folder.h"
#include "platform/new_files.h"
#include "status/status_run.h"
#include "tests/support/fault_table.h"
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
        if (!entry.is_regular_file()) continue;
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
        ASSERT_EQ(RunInstall(game.path(), WithMovies(), test::Unasked(bundles.path())), RunResult::Success)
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
        ASSERT_EQ(RunInstall(game.path(), WithMovies(), test::Unasked(bundles.path())), RunResult::Success)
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

// The reads and changes made relative to the held game folder wait for a file
// another program holds for a moment, as the path operations do: each of them
// on a dinput.dll held open without sharing for a second succeeds once the
// holder lets go. (A file held under the name a move replaces is refused as
// access denied, by the path operations as well, and not waited for.)
TEST(PlayersFolders, HeldFolderOperationsOnAFileHeldForAMomentWaitForIt) {
    const struct {
        const char* name;
        std::function<bool(const platform::HeldFolder&)> change;
        const char* file;   // the file looked at afterwards
        const char* bytes;  // what it holds; nullptr: gone
    } cases[] = {
        {"read",
         [](const platform::HeldFolder& f) {
             std::vector<unsigned char> bytes;
             return platform::ReadFileIn(f, L"dinput.dll", bytes) && bytes == std::vector<unsigned char>{'o', 'l', 'd'};
         },
         "dinput.dll", "old"},
        {"removal", [](const platform::HeldFolder& f) { return platform::RemoveFileIn(f, L"dinput.dll"); },
         "dinput.dll", nullptr},
        {"set aside",
         [](const platform::HeldFolder& f) {
             return platform::MoveIn(f, L"dinput.dll", f, L"dinput.dll.vt4patch-aside", false);
         },
         "dinput.dll.vt4patch-aside", "old"},
        {"moved onto another name",
         [](const platform::HeldFolder& f) { return platform::MoveIn(f, L"dinput.dll", f, L"ddraw.dll", true); },
         "ddraw.dll", "old"},
        {"created over it",
         [](const platform::HeldFolder& f) {
             platform::NewFile file;
             return platform::CreateFileIn(file, f, L"dinput.dll") && file.Write("made", 4) && file.FlushAndClose();
         },
         "dinput.dll", "made"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir game;
        test::WriteText(game / "dinput.dll", "old");
        test::WriteText(game / "ddraw.dll", "game's own");
        platform::HeldFolder folder;
        ASSERT_TRUE(platform::OpenGameFolder(game.path(), folder));
        bool done = false;
        {
            HeldFile held(game / "dinput.dll", 1000);
            ASSERT_TRUE(held.held());
            done = c.change(folder);
        }
        EXPECT_TRUE(done) << test::Narrow(platform::TakeFailureNote());
        if (c.bytes) EXPECT_EQ(test::ReadText(game / c.file), c.bytes);
        else EXPECT_FALSE(fs::exists(fs::path(game / c.file)));
    }
}

// Held past the retries, a removal gives up in bounded time, leaves the file
// and names it and its holder.
TEST(PlayersFolders, AHeldFolderRemovalOfAFileHeldPastTheRetriesFailsNamingIt) {
    test::TempDir game;
    test::WriteText(game / "dinput.dll", "old");
    platform::HeldFolder folder;
    ASSERT_TRUE(platform::OpenGameFolder(game.path(), folder));
    bool removed = true;
    std::wstring note;
    std::chrono::steady_clock::duration took;
    {
        HeldFile held(game / "dinput.dll", 6000);
        ASSERT_TRUE(held.held());
        const auto started = std::chrono::steady_clock::now();
        removed = platform::RemoveFileIn(folder, L"dinput.dll");
        took = std::chrono::steady_clock::now() - started;
        note = platform::TakeFailureNote();
    }
    EXPECT_FALSE(removed);
    EXPECT_EQ(note.rfind(L"dinput.dll is in use by ", 0), 0u) << test::Narrow(note);
    EXPECT_GE(took, std::chrono::milliseconds(1500));
    EXPECT_LT(took, std::chrono::seconds(5));
    EXPECT_EQ(test::ReadText(game / "dinput.dll"), "old");
}

TEST(PlayersFolders, AnOptionsIniHeldOpenForAMomentWhenTheInstallStartsIsWaitedFor) {
    test::TempDir game, bundles;
    test::MakeSampleGame(game.path());
    test::LogCapture capture;
    RunResult result;
    {
        HeldFile held(game / "options.ini", 1500);
        ASSERT_TRUE(held.held());
        result = RunInstall(game.path(), Components(), test::Unasked(bundles.path()));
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
        result = RunInstall(game.path(), Components(), test::Unasked(bundles.path()));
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

std::wstring Env(const wchar_t* name) {
    wchar_t value[MAX_PATH];
    const DWORD n = GetEnvironmentVariableW(name, value, MAX_PATH);
    return n > 0 && n < MAX_PATH ? std::wstring(value, n) : std::wstring();
}

// A sample game below Program Files, and the VirtualStore folder that Windows
// would fill for it (Wine does not virtualize, so the copies are put there
// by hand). Both go when it does.
class GameInProgramFiles {
public:
    GameInProgramFiles() {
        const std::wstring name = L"vt4tests-" + std::to_wstring(GetCurrentProcessId());
        top_ = Env(L"ProgramFiles") + L"\\" + name;
        game_ = top_ + L"\\Vanteon 4";
        storeTop_ = Env(L"LOCALAPPDATA") + L"\\VirtualStore" + top_.substr(2);
        store_ = storeTop_ + L"\\Vanteon 4";
        fs::remove_all(fs::path(top_));
        fs::remove_all(fs::path(storeTop_));
        test::MakeSampleGame(game_);
        fs::create_directories(fs::path(store_));
    }
    ~GameInProgramFiles() {
        std::error_code ec;
        fs::remove_all(fs::path(top_), ec);
        fs::remove_all(fs::path(storeTop_), ec);
    }
    const std::wstring& game() const { return game_; }
    std::wstring Store(const std::wstring& name) const { return store_ + L"\\" + name; }

private:
    std::wstring top_, game_, storeTop_, store_;
};

const char kShadowOptions[] = "[graphics options]\r\nscreenwidth=1920\r\nscreenheight=1080\r\nbitdepth=32\r\n";

TEST(PlayersFolders, TheVirtualStoreCopyOfOptionsIniIsEditedAndRestored) {
    ASSERT_FALSE(Env(L"ProgramFiles").empty());
    ASSERT_FALSE(Env(L"LOCALAPPDATA").empty());
    GameInProgramFiles folders;
    const std::wstring& game = folders.game();
    test::TempDir bundles;
    test::WriteText(folders.Store(L"options.ini"), kShadowOptions);
    const test::Snapshot before = test::TakeSnapshot(game);

    // A run that fails at its last step puts the copy back as it was.
    {
        test::fault::FailPath(L"vt4patch-install.ini");
        test::LogCapture capture;
        EXPECT_EQ(RunInstall(game, Components(), test::Unasked(bundles.path())), RunResult::Failed);
        test::fault::Reset();
        EXPECT_EQ(test::ReadText(folders.Store(L"options.ini")), kShadowOptions) << test::Narrow(capture.text());
    }

    {
        test::LogCapture capture;
        ASSERT_EQ(RunInstall(game, Components(), test::Unasked(bundles.path())), RunResult::Success)
            << test::Narrow(capture.text());
        EXPECT_NE(capture.text().find(L"  - give the same options.ini edit to its VirtualStore copy, which the game "
                                      L"reads first (" +
                                      folders.Store(L"options.ini") + L")\n"),
                  std::wstring::npos)
            << test::Narrow(capture.text());
    }
    const std::string edited = test::ReadText(folders.Store(L"options.ini"));
    EXPECT_NE(edited.find("screenwidth=1024"), std::string::npos) << edited;
    EXPECT_NE(edited.find("windowed=true"), std::string::npos) << edited;
    EXPECT_EQ(test::ReadText(folders.Store(L"options.ini.vt4patch-backup")), kShadowOptions);
    InstallRecord record;
    ASSERT_TRUE(ReadInstallRecord(game + L"\\vt4patch-install.ini", record));
    EXPECT_EQ(Utf8ToWide(record["virtualstore.options.ini"]), folders.Store(L"options.ini"));
    {
        test::LogCapture capture;
        EXPECT_EQ(RunStatus(game), StatusResult::AsRecorded) << test::Narrow(capture.text());
        EXPECT_NE(capture.text().find(L"VirtualStore copy of options.ini: edited by the install"), std::wstring::npos);
    }
    // An update keeps the copy's display settings and its first backup.
    {
        test::LogCapture capture;
        ASSERT_EQ(RunInstall(game, Components(), test::Unasked(bundles.path())), RunResult::Success)
            << test::Narrow(capture.text());
    }
    EXPECT_EQ(test::ReadText(folders.Store(L"options.ini")), edited);
    EXPECT_EQ(test::ReadText(folders.Store(L"options.ini.vt4patch-backup")), kShadowOptions);

    // The game ran: its hook wrote its files into the VirtualStore.
    test::WriteText(folders.Store(L"vt4hook-pilots.ini"), "[pilots]\r\n");
    test::WriteText(folders.Store(L"vt4hook-input.ini"), "[input]\r\n");
    test::WriteText(folders.Store(L"vt4hook-2027-01-04.log"), "log\r\n");
    test::WriteText(folders.Store(L"vt4hook-logs\\vt4hook-1.log"), "log\r\n");
    test::LogCapture capture;
    ASSERT_EQ(RunUninstall(game, true), RunResult::Success) << test::Narrow(capture.text());
    EXPECT_NE(capture.text().find(L"Restored the VirtualStore copy of options.ini\n"), std::wstring::npos)
        << test::Narrow(capture.text());
    EXPECT_EQ(test::ReadText(folders.Store(L"options.ini")), kShadowOptions);
    for (const wchar_t* gone : {L"options.ini.vt4patch-backup", L"vt4hook-pilots.ini", L"vt4hook-input.ini",
                                L"vt4hook-2027-01-04.log", L"vt4hook-logs"})
        EXPECT_FALSE(test::Exists(folders.Store(gone))) << test::Narrow(gone);
    EXPECT_EQ(test::DiffSnapshots(before, test::TakeSnapshot(game)), "");
}

// Every mutating operation of a first install fails in turn: the run rolls
// back, and the VirtualStore copy holds its earlier bytes again (its backup,
// like the game folder's backups, may stay for the next run).
TEST(PlayersFolders, AFailureAnywhereInTheInstallPutsTheVirtualStoreCopyBack) {
    long points = 0;
    {
        GameInProgramFiles folders;
        test::TempDir bundles;
        test::WriteText(folders.Store(L"options.ini"), kShadowOptions);
        test::fault::Reset();
        test::LogCapture capture;
        ASSERT_EQ(RunInstall(folders.game(), Components(), test::Unasked(bundles.path())), RunResult::Success);
        points = test::fault::Count();
    }
    ASSERT_GT(points, 10);
    int failed = 0;
    for (long n = 1; n <= points; ++n) {
        SCOPED_TRACE(n);
        GameInProgramFiles folders;
        test::TempDir bundles;
        test::WriteText(folders.Store(L"options.ini"), kShadowOptions);
        test::fault::Reset();
        test::fault::FailNth(n);
        test::LogCapture capture;
        const RunResult result = RunInstall(folders.game(), Components(), test::Unasked(bundles.path()));
        test::fault::Reset();
        if (result != RunResult::Failed) continue;  // a step that only warns
        ++failed;
        EXPECT_EQ(test::ReadText(folders.Store(L"options.ini")), kShadowOptions) << test::Narrow(capture.text());
    }
    EXPECT_GT(failed, 5);
}

}  // namespace
}  // namespace vt4
