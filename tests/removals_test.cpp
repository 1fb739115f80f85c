// What the runs remove: an update's removals are set aside until it has
// succeeded, so that a failed update puts them back; a file that cannot be
// removed is never reported as gone, stays named where a later run looks for
// it, and the next uninstall finishes the work.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/install_record.h"
#include "core/paths.h"
#include "core/text.h"
#include "install/install_run.h"
#include "media/movies.h"
#include "platform/display_path.h"
#include "tests/support/fault_table.h"
#include "tests/support/test_support.h"
#include "uninstall/uninstall_run.h"

namespace vt4 {
namespace {

using test::Exists;
using test::LogCapture;
using test::ReadText;
using test::TempDir;
using test::WriteText;

namespace fault = test::fault;

bool Logged(const std::wstring& log, const std::wstring& text) { return log.find(text) != std::wstring::npos; }

InstallRecord Record(const TempDir& game) {
    InstallRecord record;
    ReadInstallRecord(game / "vt4patch-install.ini", record);
    return record;
}

class RemovalsTest : public testing::Test {
protected:
    void SetUp() override {
        fault::Reset();
        test::MakeSampleGame(game_.path());
        fresh_ = test::TakeSnapshot(game_.path());
        movies_ = LoadMovieList();
        ASSERT_FALSE(movies_.empty());
    }
    void TearDown() override { fault::Reset(); }

    RunResult Install(bool movies) {
        LogCapture log;
        const RunResult result = RunInstall(game_.path(), test::WithMovies(movies), test::Unasked());
        log_ = log.text();
        return result;
    }
    RunResult Uninstall() {
        LogCapture log;
        const RunResult result = RunUninstall(game_.path(), true);
        log_ = log.text();
        return result;
    }
    std::wstring Movie(std::size_t i) const { return game_ / ("vt4patch-hd/" + movies_.at(i).fileName); }
    // The path as the run's lines name it.
    std::wstring Shown(const std::string& relative) const {
        std::wstring name = Utf8ToWide(relative);
        std::replace(name.begin(), name.end(), L'/', L'\\');
        return platform::DisplayPath(JoinPath(game_.path(), name));
    }

    TempDir game_;
    test::Snapshot fresh_;
    std::vector<MovieEntry> movies_;
    std::wstring log_;
};

// The update removes the movies, then its record cannot be written: the
// rollback puts every movie back, so the record that stays names only files
// that are there.
TEST_F(RemovalsTest, AFailedUpdateThatTurnedTheMoviesOffPutsThemBack) {
    ASSERT_EQ(Install(true), RunResult::Success);
    const test::Snapshot before = test::TakeSnapshot(game_.path());
    fault::FailPath(L"\\vt4patch-install.ini");
    EXPECT_EQ(Install(false), RunResult::Failed);
    fault::Reset();
    EXPECT_TRUE(Logged(log_, L"Rolling back...\nRollback complete. Backups were not deleted.\n")) << test::Narrow(log_);
    EXPECT_EQ(test::DiffSnapshots(before, test::TakeSnapshot(game_.path())), "");
    EXPECT_FALSE(Exists(game_ / "vt4patch-journal.txt"));
}

// Set aside, the movies go only once the update has succeeded, and the folder
// the patch made goes with them.
TEST_F(RemovalsTest, AnUpdateThatTurnedTheMoviesOffRemovesThemOnceItSucceeded) {
    ASSERT_EQ(Install(true), RunResult::Success);
    ASSERT_EQ(Install(false), RunResult::Success);
    EXPECT_TRUE(Logged(log_, L"Removed 21 upscaled movie(s)\n")) << test::Narrow(log_);
    EXPECT_FALSE(Exists(game_ / "vt4patch-hd"));
    EXPECT_FALSE(Exists(game_ / "vt4patch-journal.txt"));
    EXPECT_EQ(Record(game_).count("hd_dir_created"), 0u);
    ASSERT_EQ(Uninstall(), RunResult::Success);
    EXPECT_EQ(test::DiffSnapshots(fresh_, test::TakeSnapshot(game_.path())), "");
}

// A movie the update cannot move aside (or delete) stays, and so does its
// entry in the record: the uninstall removes it later.
TEST_F(RemovalsTest, AMovieAnUpdateCannotRemoveStaysInTheRecord) {
    ASSERT_EQ(Install(true), RunResult::Success);
    const std::string name = movies_.at(3).fileName;
    fault::FailPath(L"\\" + Utf8ToWide(name));
    ASSERT_EQ(Install(false), RunResult::Success) << test::Narrow(log_);
    fault::Reset();
    EXPECT_TRUE(Logged(log_, L"warning: could not remove " + Shown("vt4patch-hd/" + name))) << test::Narrow(log_);
    EXPECT_TRUE(Logged(log_, L"Removed 20 upscaled movie(s)\n")) << test::Narrow(log_);
    EXPECT_TRUE(Exists(Movie(3)));
    const InstallRecord record = Record(game_);
    EXPECT_EQ(record.at("movie." + name), movies_.at(3).digest);
    EXPECT_EQ(record.at("hd_dir_created"), "1");
    EXPECT_EQ(record.at("hd_movies"), "0");
    ASSERT_EQ(Uninstall(), RunResult::Success) << test::Narrow(log_);
    EXPECT_EQ(test::DiffSnapshots(fresh_, test::TakeSnapshot(game_.path())), "");
}

// A file the uninstall cannot delete (read-only on Windows, held open by
// another program) is named, the record keeps naming what stays, the run
// ends incomplete, and the next uninstall finishes.
TEST_F(RemovalsTest, AnUninstallThatCannotRemoveFilesEndsIncompleteAndTheNextOneFinishes) {
    const struct {
        const char* name;
        std::wstring path;
        std::string key;  // the record's entry that must still name it
    } cases[] = {
        {"dinput.dll", L"\\dinput.dll", "file.dinput.dll"},
        {"vt4hook.ini", L"\\vt4hook.ini", "file.vt4hook.ini"},
        {"a movie", L"\\" + Utf8ToWide(LoadMovieList().at(5).fileName), "movie." + LoadMovieList().at(5).fileName},
        {"the windowed shortcut", L"\\Vanteon 4 Hirelings (Windowed).lnk", ""},
        {"a hook log", L"\\vt4hook-2027.log", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir game;
        test::MakeSampleGame(game.path());
        {
            LogCapture quiet;
            ASSERT_EQ(RunInstall(game.path(), test::WithMovies(true), test::Unasked()), RunResult::Success);
        }
        WriteText(game / "vt4hook-2027.log", "log");
        fault::FailPath(c.path);
        LogCapture log;
        EXPECT_EQ(RunUninstall(game.path(), true), RunResult::Failed);
        fault::Reset();
        const std::wstring text = log.text();
        EXPECT_TRUE(Logged(text, L"warning: could not remove " + game.path())) << test::Narrow(text);
        EXPECT_TRUE(Logged(text, L"\nUninstall incomplete")) << test::Narrow(text);
        EXPECT_FALSE(Logged(text, L"Uninstall complete")) << test::Narrow(text);
        const InstallRecord record = Record(game);
        if (!c.key.empty()) {
            ASSERT_TRUE(record.count(c.key)) << test::Narrow(text);
        }
        // Nothing else: the record names no file that is gone.
        for (const auto& [key, value] : record)
            if (key.rfind("movie.", 0) == 0 || key.rfind("file.", 0) == 0) {
                EXPECT_EQ(key, c.key);
            }

        LogCapture second;
        EXPECT_EQ(RunUninstall(game.path(), true), RunResult::Success) << test::Narrow(second.text());
        EXPECT_TRUE(Logged(second.text(), L"\nUninstall complete.\n"));
        EXPECT_EQ(test::DiffSnapshots(fresh_, test::TakeSnapshot(game.path())), "");
    }
}

// The user's own vt4hook.ini comes back from its backup; a record that still
// named the patch's would have the next uninstall delete it.
TEST_F(RemovalsTest, ARecordThatCannotBeRemovedNeverCostsTheUsersRestoredHookConfig) {
    WriteText(game_ / "vt4hook.ini", "[controls]\r\nvt5=1\r\n; the user's own\r\n");
    const test::Snapshot users = test::TakeSnapshot(game_.path());
    ASSERT_EQ(Install(true), RunResult::Success);
    fault::FailPath(L"\\vt4patch-install.ini");
    EXPECT_EQ(Uninstall(), RunResult::Failed);
    fault::Reset();
    EXPECT_TRUE(Logged(log_, L"\nUninstall incomplete")) << test::Narrow(log_);
    ASSERT_EQ(Uninstall(), RunResult::Success) << test::Narrow(log_);
    EXPECT_EQ(ReadText(game_ / "vt4hook.ini"), "[controls]\r\nvt5=1\r\n; the user's own\r\n");
    EXPECT_EQ(test::DiffSnapshots(users, test::TakeSnapshot(game_.path())), "");
}

// Files of a folder copied from a disc: natively mode 0444, which does not
// keep a file in a writable folder from being unlinked; on Windows the
// read-only attribute, which may keep one from being deleted. Either the
// uninstall removes them, or it names each that stays, ends incomplete, and
// the next one (the attribute taken off) finishes.
TEST_F(RemovalsTest, ReadOnlyFilesAreRemovedOrNamedAndTheNextUninstallFinishes) {
    ASSERT_EQ(Install(true), RunResult::Success);
    std::vector<std::string> readOnly{"dinput.dll", "ddraw.dll", "vt4hook.ini", "vt4patch-install.ini"};
    for (const MovieEntry& movie : movies_) readOnly.push_back("vt4patch-hd/" + movie.fileName);
    for (const std::string& name : readOnly) test::MakeReadOnly(game_ / name);
    const RunResult result = Uninstall();
    if (result != RunResult::Success) {
        EXPECT_EQ(result, RunResult::Failed);
        EXPECT_TRUE(Logged(log_, L"\nUninstall incomplete")) << test::Narrow(log_);
        for (const std::string& name : readOnly) {
            if (!Exists(game_ / name)) continue;
            if (name != "vt4patch-install.ini") {
                EXPECT_TRUE(Logged(log_, L"warning: could not remove " + Shown(name))) << test::Narrow(log_);
            }
            test::MakeWritable(game_ / name);
        }
        ASSERT_EQ(Uninstall(), RunResult::Success) << test::Narrow(log_);
    }
    EXPECT_TRUE(Logged(log_, L"\nUninstall complete.\n")) << test::Narrow(log_);
    EXPECT_EQ(test::DiffSnapshots(fresh_, test::TakeSnapshot(game_.path())), "");
}

}  // namespace
}  // namespace vt4
