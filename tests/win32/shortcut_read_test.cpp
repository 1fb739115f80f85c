// Shortcuts as the native build writes them (the Shell Link bytes of the POSIX
// backend), opened by the shell's own link object.
#include <windows.h>
#include <objbase.h>
#include <shlguid.h>
#include <shobjidl.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <thread>

#include "gamecfg/shortcut.h"
#include "platform/common/shell_link.h"
#include "platform/shortcuts.h"
#include "platform/text.h"
#include "platform/whole_files.h"
#include "platform/wine.h"
#include "tests/support/shortcut_support.h"
#include "tests/support/test_support.h"

namespace vt4 {
namespace {

using platform::ShortcutFields;
using test::Narrow;
using test::TempDir;

// What IShellLinkW reports after IPersistFile::Load.
struct ShellView {
    std::wstring path, arguments, workingDirectory, iconPath, description;
    int iconIndex = -1;
};

// Loads `file` into a fresh link object; false (with a failure recorded) when
// the shell does not accept it.
bool LoadThroughShell(const std::wstring& file, ShellView& view) {
    IShellLinkW* link = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&link)))) {
        ADD_FAILURE() << "no shell link object";
        return false;
    }
    IPersistFile* persist = nullptr;
    bool loaded = SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist)));
    if (loaded) {
        loaded = SUCCEEDED(persist->Load(file.c_str(), STGM_READ));
        persist->Release();
    }
    if (loaded) {
        wchar_t buffer[2048];
        auto get = [&](auto call, std::wstring& out) {
            buffer[0] = L'\0';
            EXPECT_TRUE(SUCCEEDED(call()));
            out = buffer;
        };
        get([&] { return link->GetPath(buffer, 2048, nullptr, SLGP_RAWPATH); }, view.path);
        get([&] { return link->GetArguments(buffer, 2048); }, view.arguments);
        get([&] { return link->GetWorkingDirectory(buffer, 2048); }, view.workingDirectory);
        get([&] { return link->GetIconLocation(buffer, 2048, &view.iconIndex); }, view.iconPath);
        get([&] { return link->GetDescription(buffer, 2048); }, view.description);
    }
    link->Release();
    EXPECT_TRUE(loaded) << "the shell did not load " << Narrow(file);
    return loaded;
}

struct ReadCase {
    const char* name;
    ShortcutFields fields;
    // The path a reader of only the 8-bit copy of the target sees (Wine); empty
    // when it is the target itself.
    std::wstring ansiPath;
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

ShortcutFields Windowed(const std::wstring& folder, const std::wstring& exe, int iconIndex = 0) {
    return {exe, L"-window", folder, exe, iconIndex, L"Vanteon 4: Hirelings (windowed)", L""};
}

class NativeShortcutReadTest : public ::testing::TestWithParam<ReadCase> {
protected:
    void SetUp() override { com_ = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)); }
    void TearDown() override {
        if (com_) CoUninitialize();
    }
    bool com_ = false;
    TempDir dir_;
};

TEST_P(NativeShortcutReadTest, ShellSeesTheFieldsWritten) {
    const ReadCase& c = GetParam();
    platform::Bytes bytes;
    ASSERT_TRUE(platform::BuildShellLink(c.fields, bytes));
    const std::wstring file = dir_ / "native.lnk";
    test::WriteBytes(file, bytes);

    ShellView view;
    ASSERT_TRUE(LoadThroughShell(file, view));
    // Windows takes the target from its UTF-16 copy, Wine from the 8-bit one.
    if (c.ansiPath.empty() || view.path != c.ansiPath) {
        EXPECT_EQ(Narrow(view.path), Narrow(c.fields.target));
    }
    EXPECT_EQ(Narrow(view.arguments), Narrow(c.fields.arguments));
    EXPECT_EQ(Narrow(view.workingDirectory), Narrow(c.fields.workingDirectory));
    EXPECT_EQ(Narrow(view.iconPath), Narrow(c.fields.iconPath));
    EXPECT_EQ(view.iconIndex, c.fields.iconIndex);
    EXPECT_EQ(Narrow(view.description), Narrow(c.fields.description));
}

INSTANTIATE_TEST_SUITE_P(
    Paths, NativeShortcutReadTest,
    ::testing::Values(
        ReadCase{"WindowsDrive", Windowed(L"Z:\\tmp\\game", L"Z:\\tmp\\game\\VT4Hire.exe"), L""},
        ReadCase{"TrailingBackslash", Windowed(L"C:\\Games\\VT4\\", L"C:\\Games\\VT4\\VT4Hire.exe", 1), L""},
        // The native build's game folders are Linux paths, stored as given.
        ReadCase{"LinuxFolder",
                 Windowed(L"/home/u/.wine/drive_c/Games/VT4", L"/home/u/.wine/drive_c/Games/VT4\\VT4Hire.exe"), L""},
        ReadCase{
            "NonAscii",
            Windowed(L"C:\\Spiele\\S\u00f6ldner \u65e5\u672c", L"C:\\Spiele\\S\u00f6ldner \u65e5\u672c\\VT4Hire.exe"),
            L"C:\\Spiele\\S?ldner ??\\VT4Hire.exe"}),
    [](const auto& info) { return std::string(info.param.name); });

// The native build maps the paths of a shortcut inside a Wine prefix to the
// prefix's drive letters. Wine opens such a file and finds the game through
// the mapped target, both on C: and through the Z: fallback.
class PrefixShortcutReadTest : public ::testing::Test {
protected:
    void SetUp() override { com_ = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)); }
    void TearDown() override {
        if (com_) CoUninitialize();
    }
    // The Linux path of a folder of this Wine prefix; empty outside Wine.
    static std::string UnixPath(const std::wstring& windows) {
        using ToUnix = char*(CDECL*)(LPCWSTR);
        const auto toUnix = reinterpret_cast<ToUnix>(
            reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
        char* unix = toUnix ? toUnix(windows.c_str()) : nullptr;
        const std::string path = unix ? unix : "";
        if (unix) HeapFree(GetProcessHeap(), 0, unix);
        return path;
    }

    // Writes a game under `windowsDir`, a shortcut to it with the paths the
    // native build maps from `unixDir`, and checks that the shell finds the game.
    void ExpectShellFindsTheGame(const std::wstring& windowsDir, const std::wstring& unixDir,
                                 const platform::WinePrefix& prefix) {
        const std::wstring exe = windowsDir + L"\\VT4Hire.exe";
        const std::string marker = "game " + Narrow(windowsDir);
        test::WriteText(exe, marker);

        const std::wstring mappedDir = platform::WindowsPathInPrefix(unixDir, prefix);
        const std::wstring mappedExe = platform::WindowsPathInPrefix(unixDir + L"/VT4Hire.exe", prefix);
        platform::Bytes bytes;
        ASSERT_TRUE(platform::BuildShellLink(Windowed(mappedDir, mappedExe), bytes));
        const std::wstring file = dir_ / "mapped.lnk";
        test::WriteBytes(file, bytes);

        ShellView view;
        ASSERT_TRUE(LoadThroughShell(file, view));
        EXPECT_EQ(Narrow(view.path), Narrow(mappedExe));
        EXPECT_EQ(Narrow(view.workingDirectory), Narrow(mappedDir));
        EXPECT_EQ(test::ReadText(view.path), marker) << "the shortcut's target is not the game";
        EXPECT_EQ(GetFileAttributesW((view.workingDirectory + L"\\VT4Hire.exe").c_str()) & FILE_ATTRIBUTE_DIRECTORY,
                  0u);
    }

    bool com_ = false;
    TempDir dir_;
};

TEST_F(PrefixShortcutReadTest, WineFindsTheGameThroughTheMappedPaths) {
    if (!platform::RunningUnderWine()) GTEST_SKIP() << "the mapping is for Wine prefixes";
    // The prefix as the native build finds it: C: is its drive_c, Z: the root.
    const std::string driveC = UnixPath(L"C:\\");
    const std::size_t at = driveC.find("/dosdevices/");
    ASSERT_NE(at, std::string::npos) << driveC;
    const std::wstring root = platform::Utf8ToWide(driveC.substr(0, at));
    const platform::WinePrefix prefix{root, {{L'c', root + L"/dosdevices/../drive_c"}, {L'z', L"/"}}};

    // A game on C:, named by its place in drive_c.
    std::wstring relative = dir_.path().substr(3);
    for (wchar_t& c : relative)
        if (c == L'\\') c = L'/';
    ASSERT_EQ(towupper(dir_.path()[0]), L'C');
    ExpectShellFindsTheGame(dir_.path(), root + L"/drive_c/" + relative, prefix);

    // A game beside the prefix, outside every drive but Z:.
    const std::wstring beside = root + L"-shortcut-game";
    const std::wstring besideWindows = L"Z:" + beside;
    std::wstring zPath = besideWindows;
    for (wchar_t& c : zPath)
        if (c == L'/') c = L'\\';
    ASSERT_TRUE(CreateDirectoryW(zPath.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    ExpectShellFindsTheGame(zPath, beside, prefix);
    // The same game as the native build names it where it knows no prefix.
    ExpectShellFindsTheGame(zPath, beside, platform::WinePrefix{});
    DeleteFileW((zPath + L"\\VT4Hire.exe").c_str());
    RemoveDirectoryW(zPath.c_str());
}

TEST(WindowedShortcutWithoutCom, ReportsTheMissingLinkObject) {
    // A thread that never initialised COM gets no shell link object.
    TempDir dir;
    bool saved = true;
    std::wstring error;
    std::thread([&] { saved = test::CreateShortcutIn(dir.path(), WindowedShortcutName, error); }).join();
    EXPECT_FALSE(saved);
    EXPECT_EQ(Narrow(error), "could not create the shell link");
    EXPECT_FALSE(test::Exists(dir / Narrow(WindowedShortcutName)));
}

}  // namespace
}  // namespace vt4
