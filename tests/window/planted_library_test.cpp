// Libraries planted beside the programs, as a web page or another program can
// drop them into a Downloads folder: the setup program, taken through a
// folder pick and an install, and vt4patch.exe, through an install, load none
// of them. A program without the protection loads every one, so the markers
// do show when the protection is missing.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/test_support.h"
#include "tests/window/expected.h"
#include "tests/window/game_folders.h"
#include "tests/window/window_driver.h"

namespace fs = std::filesystem;

namespace vt4::window_test {
namespace {

using namespace std::chrono_literals;

// Names that the system looks up beside a program while it runs. Under Wine,
// WINEDEBUG=+loaddll shows these programs loading bcrypt and crypt32 so, for
// the digests; the others are ones Windows loads on demand for the folder
// picker, COM, shortcuts and the window's frame. Not here: the libraries that
// Wine's own system libraries import when a program starts (version, sechost,
// combase, ucrtbase, win32u, zlib1, imm32, rpcrt4, and shlwapi, shcore and
// uxtheme behind its shell32 and comctl32): Wine looks for those beside the
// program too, before any of the program's code runs, where Windows takes
// them from the system folder as known libraries or loads them later.
const wchar_t* const kPlantedNames[] = {
    L"dwmapi",   L"cryptbase", L"bcrypt",   L"crypt32", L"propsys", L"windowscodecs",
    L"actxprxy", L"oleacc",    L"comdlg32", L"userenv", L"secur32", L"setupapi",
};
// The console program opens no window before its own code runs, so Wine
// loads the themes library only on demand there.
constexpr wchar_t kConsoleOnlyName[] = L"uxtheme";

// The Downloads folder: the programs and the planted libraries side by side.
// For the programs started from here Wine takes a library of those names
// from their folder before its own, as Windows would without the protection.
class PlantedLibraries : public testing::Test {
protected:
    static void SetUpTestSuite() {
        downloads = EmptyFolder(L"Downloads");
        ready = !Paths.planted.empty() && !Paths.probe.empty() &&
                CopyFileW(Paths.setup.c_str(), SetupProgram().c_str(), FALSE) &&
                CopyFileW(Paths.console.c_str(), Console().c_str(), FALSE) &&
                CopyFileW(Paths.probe.c_str(), Probe().c_str(), FALSE);
        for (const wchar_t* name : kPlantedNames)
            ready = ready && CopyFileW(Paths.planted.c_str(), (downloads + L"\\" + name + L".dll").c_str(), FALSE);
    }
    void SetUp() override {
        ASSERT_TRUE(ready) << "the Downloads folder could not be made (--planted and --probe given?)";
        ClearMarkers();
        for (const wchar_t* name : kPlantedNames) ASSERT_TRUE(PreferPlanted(name));
    }
    void TearDown() override {
        setup.Kill();
        for (const wchar_t* program : kPrograms) RegDeleteTreeW(HKEY_CURRENT_USER, (kAppDefaults + program).c_str());
    }

    // Wine takes the library `name` from a program's folder before its own,
    // for these programs started from now on. (It reads WINEDLLOVERRIDES from
    // the Unix environment, which a Windows program cannot hand on; the
    // registry's per-program overrides it reads at each start.)
    static bool PreferPlanted(const std::wstring& name) {
        bool ok = true;
        for (const wchar_t* program : kPrograms) {
            HKEY key = nullptr;
            const std::wstring path = kAppDefaults + program + L"\\DllOverrides";
            if (RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                                nullptr) != ERROR_SUCCESS)
                return false;
            const wchar_t order[] = L"native,builtin";
            ok = ok && RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(order),
                                      sizeof order) == ERROR_SUCCESS;
            RegCloseKey(key);
        }
        return ok;
    }
    static inline const std::wstring kAppDefaults = L"Software\\Wine\\AppDefaults\\";
    static constexpr const wchar_t* kPrograms[] = {L"VT4Hire-ModernizationPatch-Setup.exe", L"vt4patch.exe",
                                                   L"vt4plantedprobe.exe"};

    static std::wstring SetupProgram() { return downloads + L"\\VT4Hire-ModernizationPatch-Setup.exe"; }
    static std::wstring Console() { return downloads + L"\\vt4patch.exe"; }
    static std::wstring Probe() { return downloads + L"\\vt4plantedprobe.exe"; }
    static std::wstring PlantedNameList() {
        std::wstring list;
        for (const wchar_t* name : kPlantedNames) list += L" " + std::wstring(name) + L".dll";
        return list;
    }

    // Every marker in the Downloads folder: the library's name and the
    // programs that loaded it.
    static std::string Markers() {
        std::string found;
        for (const fs::directory_entry& entry : fs::directory_iterator(downloads)) {
            const std::wstring name = entry.path().filename().wstring();
            if (name.size() < 7 || name.compare(name.size() - 7, 7, L".loaded") != 0) continue;
            const std::string bytes = test::ReadText(entry.path().wstring());
            const std::wstring loadedBy(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
            found += Utf8(name) + " by " + Utf8(loadedBy);
        }
        return found;
    }
    static void ClearMarkers() {
        for (const fs::directory_entry& entry : fs::directory_iterator(downloads))
            if (entry.path().extension() == L".loaded") fs::remove(entry.path());
    }

    SetupWindow setup;
    static inline std::wstring downloads;
    static inline bool ready = false;
};

TEST_F(PlantedLibraries, AProgramWithoutTheProtectionLoadsEveryOne) {
    const ProgramOutput output = RunProgram(Probe(), PlantedNameList());
    ASSERT_EQ(output.exitCode, 0) << output.text;
    const std::string markers = Markers();
    for (const wchar_t* name : kPlantedNames) {
        const std::string dll = Utf8(name) + ".dll";
        // The planted library ran and refused to stay: nothing else answers the name.
        EXPECT_NE(output.text.find(dll + ": (not loaded)"), std::string::npos) << output.text;
        EXPECT_NE(markers.find(dll + ".loaded by " + Utf8(Probe())), std::string::npos) << markers;
    }
}

TEST_F(PlantedLibraries, TheProtectionLoadsTheSystemsOwnInstead) {
    const ProgramOutput output = RunProgram(Probe(), L"--restricted" + PlantedNameList());
    ASSERT_EQ(output.exitCode, 0) << output.text;
    EXPECT_EQ(Markers(), "");
    EXPECT_EQ(output.text.find(Utf8(downloads)), std::string::npos) << output.text;
    EXPECT_NE(output.text.find("bcrypt.dll: C:\\windows\\system32\\bcrypt.dll"), std::string::npos) << output.text;
}

TEST_F(PlantedLibraries, TheConsoleProgramInstallsWithoutLoadingAny) {
    const std::wstring game = FreshGame(L"planted-console");
    const std::wstring themes = downloads + L"\\" + kConsoleOnlyName + L".dll";
    ASSERT_TRUE(CopyFileW(Paths.planted.c_str(), themes.c_str(), FALSE));
    ASSERT_TRUE(PreferPlanted(kConsoleOnlyName));
    const ProgramOutput output = RunProgram(Console(), L"install --yes --hd-movies \"" + game + L"\"");
    DeleteFileW(themes.c_str());
    EXPECT_EQ(output.exitCode, 0) << output.text;
    EXPECT_TRUE(test::Exists(game + L"\\vt4patch-install.ini"));
    EXPECT_EQ(Markers(), "");
}

// Started from the Downloads folder with no game beside it: a folder picked
// with Browse, an install, and Close.
void PickFolderInstallAndClose(SetupWindow& setup, const std::wstring& program, const std::wstring& directory,
                               const std::wstring& game) {
    ASSERT_TRUE(setup.Start(L"", directory, program));
    ASSERT_EQ(setup.Text(Status), kChooseFolder);
    setup.PostClick(Browse);
    ASSERT_TRUE(ChooseInFolderPicker(game)) << "no folder picker, or it stayed open";
    ASSERT_TRUE(WaitUntil([&] { return setup.Text(Status) == kFound; }, 10s)) << Utf8(setup.Text(Status));
    setup.Click(Install);
    MessageBoxView box;
    ASSERT_TRUE(setup.WaitForMessageBox(box, 180s));
    EXPECT_EQ(box.caption, L"Installed");
    ASSERT_TRUE(SetupWindow::Answer(box, IDOK));
    EXPECT_TRUE(test::Exists(game + L"\\vt4patch-install.ini"));
    setup.Click(Close);
    DWORD exitCode = 1;
    EXPECT_TRUE(setup.WaitForExit(exitCode));
    EXPECT_EQ(exitCode, 0u);
}

TEST_F(PlantedLibraries, TheSetupProgramPicksAFolderAndInstallsWithoutLoadingAny) {
    PickFolderInstallAndClose(setup, SetupProgram(), downloads, FreshGame(L"planted-window"));
    EXPECT_EQ(Markers(), "");
}

}  // namespace
}  // namespace vt4::window_test
