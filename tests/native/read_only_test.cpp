// A file without write permission is read-only to the POSIX backend, as the
// read-only attribute is to Windows: it refuses to replace, overwrite or
// remove it and never changes a file's mode, and the steps above report the
// refusal and leave the file as it was. (The Windows backend lifts the
// attribute for the change instead: tests/win32/files_test.cpp.)
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "core/game_folder.h"
#include "core/install_record.h"
#include "gamecfg/options_ini.h"
#include "tests/support/note_list.h"
#include "platform/streams.h"
#include "platform/whole_files.h"
#include "tests/support/test_support.h"

namespace vt4 {
namespace {

namespace fs = std::filesystem;

void MakeReadOnly(const std::wstring& path) {
    fs::permissions(fs::path(path), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
}

fs::perms Mode(const std::wstring& path) { return fs::status(fs::path(path)).permissions(); }

TEST(PosixReadOnly, EveryChangeOfAReadOnlyFileIsRefused) {
    test::TempDir dir;
    const std::wstring target = dir / "ro.txt";
    const std::wstring source = dir / "source.txt";
    const std::string data = "written";
    const struct {
        const char* name;
        std::function<bool()> change;
    } cases[] = {
        {"replace by move", [&] { return platform::MoveFileTo(source, target, true); }},
        {"copy over", [&] { return platform::CopyFileTo(source, target, true); }},
        {"delete", [&] { return platform::RemoveFile(target); }},
        {"whole-file write", [&] { return platform::WriteWholeFile(target, data.data(), data.size()); }},
        {"output file",
         [&] {
             platform::OutputFile out;
             return out.Create(target);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (test::Exists(target)) fs::permissions(fs::path(target), fs::perms::owner_write, fs::perm_options::add);
        test::WriteText(source, "new");
        test::WriteText(target, "kept");
        MakeReadOnly(target);
        const fs::perms before = Mode(target);

        EXPECT_FALSE(c.change());
        EXPECT_EQ(test::ReadText(target), "kept");
        EXPECT_EQ(test::ReadText(source), "new");
        EXPECT_EQ(Mode(target), before);
    }
}

TEST(PosixReadOnly, AReadOnlyOptionsIniIsReportedAndLeftAlone) {
    test::TempDir dir;
    const std::string before = "[graphics options]\nscreenwidth=320\n";
    test::WriteText(dir / "options.ini", before);
    MakeReadOnly(dir / "options.ini");
    GameFolder folder;
    ASSERT_TRUE(folder.Open(dir.path(), nullptr));
    std::wstring error;
    int count = -1;
    EXPECT_FALSE(UpdateOptionsIni(folder, true, error, &count));
    EXPECT_EQ(test::Narrow(error), "could not write options.ini");
    EXPECT_EQ(test::ReadText(dir / "options.ini"), before);
    EXPECT_FALSE(test::Exists(dir / "options.ini.vt4patch-new"));
}

// Through the game folder: noted, then refused, the file keeping its bytes
// and mode and no new file left beside it.
TEST(PosixReadOnly, TheGameFolderRefusesToReplaceAReadOnlyFile) {
    test::TempDir dir;
    test::WriteText(dir / "options.ini", "old");
    MakeReadOnly(dir / "options.ini");
    const fs::perms before = Mode(dir / "options.ini");
    test::NoteList notes;
    GameFolder folder;
    ASSERT_TRUE(folder.Open(dir.path(), &notes));
    const FolderChange made = folder.Replace(L"options.ini", "new", 3, "digest");
    EXPECT_EQ(made.refusal, FolderChange::Refusal::Failed) << test::Narrow(made.Text());
    EXPECT_EQ(test::ReadText(dir / "options.ini"), "old");
    EXPECT_EQ(Mode(dir / "options.ini"), before);
    EXPECT_FALSE(test::Exists(dir / "options.ini.vt4patch-new"));
    EXPECT_EQ(notes.notes,
              std::vector<std::string>{"replaced " + test::Narrow(folder.FullPath(L"options.ini")) + " digest"});
}

// Through the game folder, as the install and the uninstall write it.
TEST(PosixReadOnly, AReadOnlyRecordIsNotReplaced) {
    test::TempDir dir;
    const std::wstring record = dir / "vt4patch-install.ini";
    test::WriteText(record, "hd_movies=1\r\n");
    MakeReadOnly(record);
    GameFolder folder;
    ASSERT_TRUE(folder.Open(dir.path(), nullptr));
    EXPECT_FALSE(WriteInstallRecord(folder, {{"hd_movies", "0"}}));
    EXPECT_EQ(test::ReadText(record), "hd_movies=1\r\n");
    EXPECT_FALSE(test::Exists(dir / "vt4patch-install.ini.vt4patch-new"));
}

}  // namespace
}  // namespace vt4
