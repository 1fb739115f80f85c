#include "core/install_record.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/game_folder.h"
#include "tests/support/fault_table.h"
#include "tests/support/test_support.h"

namespace vt4 {
namespace {

namespace fault = test::fault;
using test::Exists;
using test::ReadText;
using test::TempDir;
using test::WriteText;

class InstallRecordTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder_.Open(dir_.path(), nullptr)); }
    void TearDown() override { fault::Reset(); }
    std::wstring RecordPath() const { return dir_ / "vt4patch-install.ini"; }
    std::wstring TempPath() const { return dir_ / "vt4patch-install.ini.vt4patch-new"; }
    bool Write(const InstallRecord& record) const { return WriteInstallRecord(folder_, record); }
    TempDir dir_;
    GameFolder folder_;
};

struct SwitchCase {
    const char* name;
    const char* text;
    const char* key;
    int expected;
};

TEST_F(InstallRecordTest, SwitchReadsOnlyAnExactOne) {
    const SwitchCase cases[] = {
        {"lf line end", "hd_movies=1\n", "hd_movies", 1},
        {"key absent", "hd_movies=1\n", "hd_textures", -1},
        {"blanks around", "  hd_movies \t=  1 \r\n", "hd_movies", 1},
        {"word", "hd_movies=true\r\n", "hd_movies", 0},
        {"empty value", "hd_movies=\r\n", "hd_movies", 0},
        {"zero", "hd_movies=0\r\n", "hd_movies", 0},
        {"one with more digits", "hd_movies=10\r\n", "hd_movies", 0},
        {"later line wins", "hd_movies=1\nhd_movies=0\n", "hd_movies", 0},
        {"later line wins back", "hd_movies=0\nhd_movies=1", "hd_movies", 1},
        {"key case matters", "HD_MOVIES=1\n", "hd_movies", -1},
        {"commented out", "#hd_movies=1\n", "hd_movies", -1},
        {"section line", "[hd_movies=1]\n", "hd_movies", -1},
        {"empty file", "", "hd_movies", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteText(RecordPath(), c.text);
        EXPECT_EQ(ReadRecordSwitch(dir_.path(), c.key), c.expected);
    }
}

TEST_F(InstallRecordTest, SwitchOfFolderWithoutRecordIsUnset) {
    EXPECT_EQ(ReadRecordSwitch(dir_.path(), "hd_movies"), -1);
    EXPECT_EQ(ReadRecordSwitch(dir_ / "no such folder", "hd_textures"), -1);
}

TEST_F(InstallRecordTest, ReaderSkipsWhatItDoesNotUnderstand) {
    WriteText(RecordPath(),
              "\xEF\xBB\xBF"
              "[install]\r\n"
              "# a comment=1\r\n"
              "\r\n"
              "no equals sign here\r\n"
              "=orphan value\r\n"
              "path = C:\\Games\\VT4 = old \r\n"
              "empty=\r\n"
              "\t tool_version\t= 3.0.0\t\r\n"
              "last=without line end");
    InstallRecord record;
    ASSERT_TRUE(ReadInstallRecord(RecordPath(), record));
    const InstallRecord expected = {
        // A byte-order mark is no blank: it stays part of the first line,
        // which then is no section line and has no equals sign.
        {"", "orphan value"},      {"path", "C:\\Games\\VT4 = old"}, {"empty", ""},
        {"tool_version", "3.0.0"}, {"last", "without line end"},
    };
    EXPECT_EQ(record, expected);
}

TEST_F(InstallRecordTest, MissingRecordLeavesMapUntouched) {
    InstallRecord record = {{"keep", "me"}};
    EXPECT_FALSE(ReadInstallRecord(RecordPath(), record));
    EXPECT_FALSE(ReadInstallRecord(dir_.path(), record));  // a folder is no record
    EXPECT_EQ(record, (InstallRecord{{"keep", "me"}}));
}

TEST_F(InstallRecordTest, WriterPutsKeysInByteOrderWithCrLf) {
    const InstallRecord record = {
        {"installed_utc", "2025-03-09T17:04:05Z"},
        {"install_path", "C:\\Games\\Vanteon 4"},
        {"file.dinput.dll", "aa"},
        {"file.ddraw.dll", "bb"},
        {"Zeta", "upper case sorts first"},
        {"movie.intro.mp4", "a=b=c"},
    };
    ASSERT_TRUE(Write(record));
    EXPECT_EQ(ReadText(RecordPath()),
              "Zeta=upper case sorts first\r\n"
              "file.ddraw.dll=bb\r\n"
              "file.dinput.dll=aa\r\n"
              "install_path=C:\\Games\\Vanteon 4\r\n"
              "installed_utc=2025-03-09T17:04:05Z\r\n"
              "movie.intro.mp4=a=b=c\r\n");
    EXPECT_FALSE(Exists(TempPath()));

    InstallRecord back;
    ASSERT_TRUE(ReadInstallRecord(RecordPath(), back));
    EXPECT_EQ(back, record);
}

TEST_F(InstallRecordTest, EmptyRecordIsAnEmptyFileThatReplacesTheOld) {
    WriteText(RecordPath(), "hd_movies=1\r\n");
    ASSERT_TRUE(Write(InstallRecord{}));
    EXPECT_TRUE(Exists(RecordPath()));
    EXPECT_EQ(ReadText(RecordPath()), "");
    EXPECT_EQ(ReadRecordSwitch(dir_.path(), "hd_movies"), -1);
}

// The temporary write (1st operation) or the move onto the record (2nd) fails:
// the existing record must survive byte for byte, for the rollback's sake.
TEST_F(InstallRecordTest, FailedWriteKeepsThePreviousRecord) {
    const std::string previous = "hd_movies=1\r\ntool_version=2.0.0\r\n# edited by hand\n";
    for (long nth : {1L, 2L}) {
        SCOPED_TRACE(nth);
        WriteText(RecordPath(), previous);
        fault::FailNth(nth);
        EXPECT_FALSE(Write({{"hd_movies", "0"}, {"tool_version", "3.0.0"}}));
        fault::Reset();
        EXPECT_EQ(ReadText(RecordPath()), previous);
        EXPECT_FALSE(Exists(TempPath()));
    }
}

TEST_F(InstallRecordTest, FailedFirstWriteLeavesNoRecord) {
    fault::FailPath(L"vt4patch-install.ini");
    EXPECT_FALSE(Write({{"hd_movies", "1"}}));
    fault::Reset();
    EXPECT_FALSE(Exists(RecordPath()));
    EXPECT_FALSE(Exists(TempPath()));
    EXPECT_EQ(ReadRecordSwitch(dir_.path(), "hd_movies"), -1);
}

}  // namespace
}  // namespace vt4
