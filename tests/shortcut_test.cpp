#include "gamecfg/shortcut.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "tests/support/fault_table.h"
#include "platform/shortcuts.h"
#include "tests/support/shortcut_support.h"
#include "tests/support/test_support.h"

namespace vt4 {
namespace {

namespace fault = test::fault;
using test::Bytes;
using test::Exists;
using test::Narrow;
using test::ReadBytes;
using test::TakeSnapshot;
using test::TempDir;
using test::WriteText;

// ---- Reading a shell link file back -------------------------------------------------
// A reader of the parts of the Shell Link format the shortcuts use, written from
// the format's description and independent of the writer: the fields of a file
// that either build saved (with an item ID list or without, counted strings with
// or without a terminator) can be compared as values.

struct LinkFields {
    std::int32_t iconIndex = -1;
    std::wstring target, description, workingDirectory, arguments, iconPath;
};

class LinkReader {
public:
    explicit LinkReader(const Bytes& bytes) : b_(bytes) {}

    bool Read(LinkFields& out) {
        static const unsigned char kClsid[16] = {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                                 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
        if (U32(0) != 0x4C || !Has(4, 16)) return false;
        for (int i = 0; i < 16; ++i)
            if (b_[4 + i] != kClsid[i]) return false;
        const std::uint32_t flags = U32(0x14);
        out.iconIndex = static_cast<std::int32_t>(U32(0x38));
        std::size_t at = 0x4C;
        if (flags & 0x01) at += 2 + U16(at);  // item ID list
        if (flags & 0x02) {
            if (!ReadTarget(at, out.target)) return false;
            at += U32(at);
        }
        const bool unicode = (flags & 0x80) != 0;
        const struct {
            std::uint32_t flag;
            std::wstring* text;
        } strings[] = {{0x04, &out.description}, {0x08, nullptr}, {0x10, &out.workingDirectory},
                       {0x20, &out.arguments}, {0x40, &out.iconPath}};
        for (const auto& s : strings) {
            if (!(flags & s.flag)) continue;
            std::wstring text;
            if (!ReadCounted(at, unicode, text)) return false;
            if (s.text) *s.text = text;
        }
        return ok_;
    }

private:
    bool Has(std::size_t at, std::size_t n) {
        if (at + n > b_.size()) ok_ = false;
        return ok_;
    }
    std::uint32_t U16(std::size_t at) { return Has(at, 2) ? b_[at] | b_[at + 1] << 8 : 0; }
    std::uint32_t U32(std::size_t at) { return Has(at, 4) ? U16(at) | U16(at + 2) << 16 : 0; }

    void Push(std::wstring& out, std::uint32_t unit, std::uint32_t& high) {
        if (sizeof(wchar_t) == 4 && unit >= 0xD800 && unit <= 0xDBFF) {
            high = unit;
            return;
        }
        if (sizeof(wchar_t) == 4 && high && unit >= 0xDC00 && unit <= 0xDFFF)
            unit = 0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00);
        high = 0;
        out.push_back(static_cast<wchar_t>(unit));
    }
    // A NUL-terminated 8-bit (bytes taken as code points) or UTF-16 string.
    bool ReadZ(std::size_t at, bool unicode, std::wstring& out) {
        std::uint32_t high = 0;
        for (;; at += unicode ? 2 : 1) {
            if (!Has(at, unicode ? 2 : 1)) return false;
            const std::uint32_t unit = unicode ? U16(at) : b_[at];
            if (unit == 0) return true;
            Push(out, unit, high);
        }
    }
    // A string counted in characters; a terminator counted with it is dropped.
    bool ReadCounted(std::size_t& at, bool unicode, std::wstring& out) {
        const std::size_t count = U16(at);
        at += 2;
        std::uint32_t high = 0;
        for (std::size_t i = 0; i < count; ++i, at += unicode ? 2 : 1) {
            if (!Has(at, unicode ? 2 : 1)) return false;
            Push(out, unicode ? U16(at) : b_[at], high);
        }
        if (!out.empty() && out.back() == L'\0') out.pop_back();
        return ok_;
    }
    // The local base path and common path suffix of the link information,
    // from their UTF-16 copies when the header has room for them.
    bool ReadTarget(std::size_t at, std::wstring& out) {
        const std::uint32_t size = U32(at), header = U32(at + 4), flags = U32(at + 8);
        if (!Has(at, size) || !(flags & 0x01)) return false;
        const std::uint32_t localW = header >= 0x24 ? U32(at + 28) : 0;
        const std::uint32_t suffixW = header >= 0x24 ? U32(at + 32) : 0;
        if (localW) return ReadZ(at + localW, true, out) && (!suffixW || ReadZ(at + suffixW, true, out));
        return ReadZ(at + U32(at + 16), false, out) && ReadZ(at + U32(at + 24), false, out);
    }

    const Bytes& b_;
    bool ok_ = true;
};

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
        EXPECT_TRUE(LinkReader(ReadBytes(path)).Read(fields)) << Narrow(path);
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
    ASSERT_TRUE(test::CreateShortcutIn(gameDir, WindowedShortcutName, error));
    EXPECT_EQ(error, L"untouched");

    const LinkFields link = ReadLink(Link());
    const std::wstring exe = Game() + L"\\VT4Hire.exe";
    EXPECT_EQ(Narrow(link.target), Narrow(exe));
    EXPECT_EQ(link.target.find(L"\\\\"), std::wstring::npos);
    EXPECT_EQ(Narrow(link.arguments), "-window");
    EXPECT_EQ(Narrow(link.workingDirectory), Narrow(Game()));  // the held folder's path, no separator after it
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
    ASSERT_TRUE(LinkReader(bytes).Read(link));
    EXPECT_EQ(Narrow(link.arguments), "-window");
    EXPECT_EQ(Narrow(link.target), Narrow(Game() + L"\\VT4Hire.exe"));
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
