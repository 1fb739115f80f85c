#include "gamecfg/shortcut.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "tests/support/fault_table.h"
#include "tests/support/link_reader.h"
#include "platform/shortcuts.h"
#include "tests/support/shortcut_support.h"
#include "tests/support/test_support.h"

namespace vt4 {
namespace {

namespace fault = test::fault;
using test::Bytes;
using test::Exists;
using test::LinkFields;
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

class WindowedShortcutFolderTest : public WindowedShortcutTest, public ::testing::WithParamInterface<FolderCase> {};

TEST_P(WindowedShortcutFolderTest, CarriesTheWindowedFields) {
    const std::wstring gameDir = Game() + GetParam().suffix;
    std::wstring error = L"untouched";
    ASSERT_TRUE(test::CreateShortcutIn(gameDir, WindowedShortcutName, error));
    EXPECT_EQ(error, L"untouched");

    const LinkFields link = ReadLink(Link());
    // The native build names a folder in no Wine prefix on Wine's drive Z:.
    const std::wstring exe = test::SeenOnDriveZ(Game()) + L"\\VT4Hire.exe";
    EXPECT_EQ(Narrow(link.target), Narrow(exe));
    EXPECT_EQ(link.target.find(L"\\\\"), std::wstring::npos);
    EXPECT_EQ(Narrow(link.arguments), "-window");
    EXPECT_EQ(Narrow(link.workingDirectory),
              Narrow(test::SeenOnDriveZ(Game())));  // the held folder's path, no separator after it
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
    ASSERT_TRUE(test::CreateShortcutIn(Game(), ExistingShortcutName, error));
    ASSERT_TRUE(test::CreateShortcutIn(Game(), ExistingShortcutName, error));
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
    EXPECT_FALSE(test::CreateShortcutIn(Game(), WindowedShortcutName, error));
    EXPECT_EQ(Narrow(error), "could not save the windowed shortcut");
    EXPECT_EQ(test::DiffSnapshots(before, TakeSnapshot(Game())), "");
}

TEST_F(WindowedShortcutTest, MissingFolderIsNeverMade) {
    std::wstring error;
    EXPECT_FALSE(test::CreateShortcutIn(Game() + L"\\no such folder", WindowedShortcutName, error));
    EXPECT_FALSE(Exists(dir_ / "no such folder"));
}

TEST_F(WindowedShortcutTest, SavingIsANewFileAndItsMove) {
    // The fault table reaches the shortcut as two steps on both builds: the
    // new file beside it, then its move onto the name. After a failed move
    // the new file is removed, and neither is left.
    fault::FailNth(2);
    std::wstring error;
    EXPECT_FALSE(test::CreateShortcutIn(Game(), WindowedShortcutName, error));
    EXPECT_EQ(Narrow(error), "could not save the windowed shortcut");
    EXPECT_EQ(fault::Count(), 3);  // and the removal of the new file
    EXPECT_FALSE(Exists(Link()));
    EXPECT_FALSE(Exists(Link() + L".vt4patch-new"));
    fault::Reset();
    fault::FailNth(3);
    EXPECT_TRUE(test::CreateShortcutIn(Game(), WindowedShortcutName, error));
    EXPECT_EQ(fault::Count(), 2);
}

}  // namespace
}  // namespace vt4
