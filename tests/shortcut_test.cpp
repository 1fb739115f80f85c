#include "gamecfg/shortcut.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "tests/support/fault_table.h"
#include "tests/support/link_reader.h"
#include "platform/shortcuts.h"
#include "tests/support/test_support.h"

namespace vt4 {
namespace {

namespace fault = test::fault;
using test::Bytes;
using test::LinkFields;
using test::Exists;
using test::Narrow;
using test::ReadBytes;
using test::TakeSnapshot;
using test::TempDir;
using test::WriteText;

// ---- CreateWindowedShortcut ------------------------------------------------------

class WindowedShortcutTest : public ::testing::Test {
protected:
    // The shell's link object needs COM on the calling thread, as the worker
    // has it.
    void SetUp() override {
        com_ = platform::ComInitialize();
        WriteText(dir_ / "VT4Hire.exe", "MZ");
    }
    void TearDown() override {
        fault::Reset();
        if (com_) platform::ComUninitialize();
    }

    std::wstring Game() const { return dir_.path(); }
    std::wstring Link(const std::wstring& name = WindowedShortcutName) const { return dir_ / Narrow(name); }

    // The shortcut's fields as a reader sees them; fails the test when the file
    // is not a readable shell link.
    LinkFields ReadLink(const std::wstring& path) const {
        LinkFields fields;
        EXPECT_TRUE(test::ReadLinkFields(ReadBytes(path), fields)) << Narrow(path);
        return fields;
    }

    bool com_ = false;
    TempDir dir_;
};

struct FolderCase {
    const char* name;
    std::wstring suffix;  // appended to the game folder as the caller passes it
};

void PrintTo(const FolderCase& c, std::ostream* os) { *os << c.name; }

class WindowedShortcutFolderTest : public WindowedShortcutTest,
                                   public ::testing::WithParamInterface<FolderCase> {};

TEST_P(WindowedShortcutFolderTest, CarriesTheWindowedFields) {
    const std::wstring gameDir = Game() + GetParam().suffix;
    std::wstring error = L"untouched";
    ASSERT_TRUE(CreateWindowedShortcut(gameDir, WindowedShortcutName, error));
    EXPECT_EQ(error, L"untouched");

    const LinkFields link = ReadLink(Link());
    // The native build names a folder in no Wine prefix on Wine's drive Z:.
    const std::wstring exe = test::SeenOnDriveZ(Game()) + L"\\VT4Hire.exe";
    EXPECT_EQ(Narrow(link.target), Narrow(exe));
    EXPECT_EQ(link.target.find(L"\\\\"), std::wstring::npos);
    EXPECT_EQ(Narrow(link.arguments), "-window");
    EXPECT_EQ(Narrow(link.workingDirectory), Narrow(test::SeenOnDriveZ(gameDir)));  // as passed
    EXPECT_EQ(Narrow(link.iconPath), Narrow(exe));
    EXPECT_EQ(link.iconIndex, 0);
    EXPECT_EQ(Narrow(link.description), "Vanteon 4: Hirelings (windowed)");
}

INSTANTIATE_TEST_SUITE_P(Folders, WindowedShortcutFolderTest,
                         ::testing::Values(FolderCase{"Plain", L""}, FolderCase{"TrailingBackslash", L"\\"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowedShortcutTest, OverwritesAnExistingFileSilently) {
    // Another shortcut under the name, and then the program's own from an
    // earlier run: both are replaced by a complete windowed shortcut.
    WriteText(Link(ExistingShortcutName), std::string(4096, 'x'));
    test::LogCapture log;
    std::wstring error;
    ASSERT_TRUE(CreateWindowedShortcut(Game(), ExistingShortcutName, error));
    ASSERT_TRUE(CreateWindowedShortcut(Game(), ExistingShortcutName, error));
    EXPECT_TRUE(error.empty());
    EXPECT_TRUE(log.messages().empty());

    const Bytes bytes = ReadBytes(Link(ExistingShortcutName));
    EXPECT_LT(bytes.size(), 4096u);
    LinkFields link;
    ASSERT_TRUE(test::ReadLinkFields(bytes, link));
    EXPECT_EQ(Narrow(link.arguments), "-window");
    EXPECT_EQ(Narrow(link.target), Narrow(test::SeenOnDriveZ(Game()) + L"\\VT4Hire.exe"));
}

TEST_F(WindowedShortcutTest, FailedSaveReportsTheReasonAndChangesNothing) {
    const auto before = TakeSnapshot(Game());
    fault::FailPath(WindowedShortcutName);
    std::wstring error;
    EXPECT_FALSE(CreateWindowedShortcut(Game(), WindowedShortcutName, error));
    EXPECT_EQ(Narrow(error), "could not save the windowed shortcut");
    EXPECT_EQ(test::DiffSnapshots(before, TakeSnapshot(Game())), "");
}

TEST_F(WindowedShortcutTest, MissingFolderFailsToSave) {
    std::wstring error;
    EXPECT_FALSE(CreateWindowedShortcut(Game() + L"\\no such folder", WindowedShortcutName, error));
    EXPECT_EQ(Narrow(error), "could not save the windowed shortcut");
    EXPECT_FALSE(Exists(dir_ / "no such folder"));
}

TEST_F(WindowedShortcutTest, SavingCountsAsOneMutatingOperation) {
    // The fault table's "nth operation" reaches the shortcut as one step on
    // both builds.
    fault::FailNth(2);
    std::wstring error;
    EXPECT_TRUE(CreateWindowedShortcut(Game(), WindowedShortcutName, error));
    EXPECT_FALSE(CreateWindowedShortcut(Game(), ExistingShortcutName, error));
    EXPECT_EQ(fault::Count(), 2);
    EXPECT_FALSE(Exists(Link(ExistingShortcutName)));
}

}  // namespace
}  // namespace vt4
