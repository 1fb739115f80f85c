// The Windows build under Wine: the game's DLL overrides set through the
// registry functions by an install, and removed or restored by the uninstall
// and by a rollback. On Windows itself nothing is set.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "core/install_record.h"
#include "install/install_run.h"
#include "gamecfg/wine_overrides_user_reg.h"
#include "tests/support/fault_table.h"
#include "platform/registry.h"
#include "platform/wine.h"
#include "tests/support/test_support.h"
#include "uninstall/uninstall_run.h"

namespace vt4 {
namespace {

using platform::RegistryRead;
using platform::RegistryValue;

RegistryValue StringValue(const std::wstring& text) {
    RegistryValue value{platform::kRegistryString, {}};
    for (const wchar_t c : text + L'\0') {
        value.data.push_back(static_cast<unsigned char>(c & 0xFF));
        value.data.push_back(static_cast<unsigned char>(c >> 8));
    }
    return value;
}

// The value's text, "<missing>" when it is not there.
std::string ValueText(const wchar_t* name) {
    RegistryValue value;
    const RegistryRead read = platform::ReadUserRegistryValue(WineOverridesKeyW, name, value);
    if (read == RegistryRead::Missing) return "<missing>";
    EXPECT_EQ(read, RegistryRead::Found);
    std::string text;
    for (std::size_t i = 0; i + 1 < value.data.size(); i += 2)
        if (value.data[i] != 0) text += static_cast<char>(value.data[i]);
    return std::to_string(value.type) + ":" + text;
}

// Takes away the game's overrides and the keys of them, as a fresh prefix has it.
void ClearOverrides() {
    for (const wchar_t* name : {L"ddraw", L"dinput", L"d3d9"})
        platform::DeleteUserRegistryValue(WineOverridesKeyW, name);
    platform::DeleteUserRegistryKeyIfEmpty(WineOverridesKeyW);
    platform::DeleteUserRegistryKeyIfEmpty(WineOverridesParentKeys[1]);
}

class WineRegistryRun : public ::testing::Test {
protected:
    void SetUp() override {
        ClearOverrides();
        test::MakeSampleGame(dir_.path());
    }
    void TearDown() override {
        test::fault::Reset();
        ClearOverrides();
    }
    InstallRecord Record() const {
        InstallRecord record;
        EXPECT_TRUE(ReadInstallRecord(dir_ / "vt4patch-install.ini", record));
        return record;
    }

    test::TempDir dir_;
    test::LogCapture log_;
};

TEST_F(WineRegistryRun, InstallSetsTheOverridesAndUninstallTakesThemAway) {
    if (!platform::RunningUnderWine()) {
        // Windows itself loads the DLLs from the game folder anyway.
        ASSERT_EQ(RunInstall(dir_.path(), Components{}, test::Unasked()), RunResult::Success);
        EXPECT_FALSE(platform::UserRegistryKeyExists(WineOverridesKeyW));
        EXPECT_EQ(Record().count("wine.dll_overrides"), 0u);
        return;
    }
    ASSERT_EQ(RunInstall(dir_.path(), Components{}, test::Unasked()), RunResult::Success) << test::Narrow(log_.text());
    EXPECT_NE(log_.text().find(L"  - set the Wine DLL overrides dinput, ddraw = native,builtin for VT4Hire.exe "
                               L"(HKEY_CURRENT_USER\\Software\\Wine\\AppDefaults\\VT4Hire.exe\\DllOverrides)\n"),
              std::wstring::npos);
    EXPECT_EQ(ValueText(L"ddraw"), "1:native,builtin");
    EXPECT_EQ(ValueText(L"dinput"), "1:native,builtin");
    const InstallRecord record = Record();
    EXPECT_EQ(record.at("wine.dll_overrides"), "set");
    EXPECT_EQ(record.at("wine.dll_overrides.in"), "registry");
    EXPECT_FALSE(record.at("wine.dll_overrides.created_key").empty());
    EXPECT_EQ(record.count("wine.dll_overrides.previous.ddraw"), 0u);

    // An update finds its own values; the uninstall still takes them away.
    ASSERT_EQ(RunInstall(dir_.path(), Components{}, test::Unasked()), RunResult::Success);
    ASSERT_EQ(RunUninstall(dir_.path(), true), RunResult::Success);
    EXPECT_NE(log_.text().find(L"Removed the Wine DLL overrides for VT4Hire.exe\n"), std::wstring::npos);
    EXPECT_EQ(ValueText(L"ddraw"), "<missing>");
    EXPECT_FALSE(platform::UserRegistryKeyExists(WineOverridesKeyW));
    EXPECT_FALSE(platform::UserRegistryKeyExists(WineOverridesParentKeys[1]));
}

TEST_F(WineRegistryRun, ValuesTheUserHadComeBackExactly) {
    if (!platform::RunningUnderWine()) GTEST_SKIP() << "the overrides are set only under Wine";
    ASSERT_TRUE(platform::WriteUserRegistryValue(WineOverridesKeyW, L"ddraw", StringValue(L"builtin")));
    ASSERT_TRUE(platform::WriteUserRegistryValue(WineOverridesKeyW, L"d3d9", StringValue(L"native")));
    // Another type than a string: kept byte for byte.
    const RegistryValue odd{3, {0x62, 0x00, 0xFF}};
    ASSERT_TRUE(platform::WriteUserRegistryValue(WineOverridesKeyW, L"dinput", odd));

    ASSERT_EQ(RunInstall(dir_.path(), Components{}, test::Unasked()), RunResult::Success);
    EXPECT_EQ(ValueText(L"ddraw"), "1:native,builtin");
    EXPECT_EQ(ValueText(L"dinput"), "1:native,builtin");
    EXPECT_EQ(Record().count("wine.dll_overrides.created_key"), 0u);
    ASSERT_EQ(RunUninstall(dir_.path(), true), RunResult::Success);

    EXPECT_EQ(ValueText(L"ddraw"), "1:builtin");
    EXPECT_EQ(ValueText(L"d3d9"), "1:native");
    RegistryValue back;
    ASSERT_EQ(platform::ReadUserRegistryValue(WineOverridesKeyW, L"dinput", back), RegistryRead::Found);
    EXPECT_EQ(back.type, odd.type);
    EXPECT_EQ(back.data, odd.data);
}

TEST_F(WineRegistryRun, AFailedRecordRollsTheValuesBack) {
    if (!platform::RunningUnderWine()) GTEST_SKIP() << "the overrides are set only under Wine";
    ASSERT_TRUE(platform::WriteUserRegistryValue(WineOverridesKeyW, L"ddraw", StringValue(L"builtin")));
    test::fault::FailPath(L"vt4patch-install.ini");
    ASSERT_EQ(RunInstall(dir_.path(), Components{}, test::Unasked()), RunResult::Failed);
    EXPECT_EQ(ValueText(L"ddraw"), "1:builtin");
    EXPECT_EQ(ValueText(L"dinput"), "<missing>");
}

TEST_F(WineRegistryRun, AFailedUpdateKeepsTheOverridesTheFirstInstallSet) {
    if (!platform::RunningUnderWine()) GTEST_SKIP() << "the overrides are set only under Wine";
    ASSERT_EQ(RunInstall(dir_.path(), Components{}, test::Unasked()), RunResult::Success);
    const InstallRecord installed = Record();
    // The update finds the values as the first install set them; its rollback
    // puts back what it found, not what the first install found.
    test::fault::FailPath(L"vt4patch-install.ini");
    ASSERT_EQ(RunInstall(dir_.path(), Components{}, test::Unasked()), RunResult::Failed);
    EXPECT_EQ(ValueText(L"ddraw"), "1:native,builtin");
    EXPECT_EQ(ValueText(L"dinput"), "1:native,builtin");
    EXPECT_EQ(Record(), installed);
}

// Two patched copies in one prefix share the per-game overrides: the
// uninstall of one keeps them while the other needs them, and the last takes
// them away. The copies lie on the prefix's own drive, where the uninstall
// looks for them.
TEST_F(WineRegistryRun, TheOverridesStayWhileAnotherPatchedCopyNeedsThem) {
    if (!platform::RunningUnderWine()) GTEST_SKIP() << "the overrides are set only under Wine";
    std::wstring drive;
    ASSERT_TRUE(platform::WinePrefixDriveRoot(drive));
    EXPECT_EQ(drive.size(), 3u);
    const std::wstring games =
        drive + L"vt4tests-copies-" + std::to_wstring(std::chrono::steady_clock::now().time_since_epoch().count());
    const std::wstring first = games + L"\\Vanteon 4", second = games + L"\\Vanteon 4 copy";
    test::MakeSampleGame(first);
    test::MakeSampleGame(second);
    ASSERT_EQ(RunInstall(first, Components{}, test::Unasked()), RunResult::Success) << test::Narrow(log_.text());
    ASSERT_EQ(RunInstall(second, Components{}, test::Unasked()), RunResult::Success) << test::Narrow(log_.text());

    log_.Clear();
    ASSERT_EQ(RunUninstall(first, true), RunResult::Success) << test::Narrow(log_.text());
    EXPECT_NE(log_.text().find(L"Kept the Wine DLL overrides for VT4Hire.exe: the patched game folder "),
              std::wstring::npos)
        << test::Narrow(log_.text());
    EXPECT_EQ(ValueText(L"ddraw"), "1:native,builtin");
    EXPECT_EQ(ValueText(L"dinput"), "1:native,builtin");

    ASSERT_EQ(RunUninstall(second, true), RunResult::Success) << test::Narrow(log_.text());
    EXPECT_EQ(ValueText(L"ddraw"), "<missing>");
    EXPECT_EQ(ValueText(L"dinput"), "<missing>");
    std::error_code ec;
    std::filesystem::remove_all(games, ec);
}

}  // namespace
}  // namespace vt4
