/*
 * Tests the upscaled movies from the embedded list to the files in the game folder. Rows are
 * parsed into entries of resource id, file name and digest; the movie step compares these with the
 * folder and the previous install record, writes or removes files, and fills a new record, which
 * the next run or the uninstall takes as input. The fixture performs each step inside a journaled
 * run, so a failed step can be rolled back and the folder compared with its earlier state.
 * Failures are injected through a fault table shared by the whole process, which has to be reset
 * between uses.
 */
#include "media/movies.h"
#include "media/movie_plan.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/digest.h"
#include "core/game_folder.h"
#include "core/paths.h"
#include "core/payload.h"
#include "core/text.h"
#include "tests/support/fault_table.h"
#include "run/run_changes.h"
#include "tests/support/test_support.h"
#include "tools/sample/sample_release.h"
#include "platform/display_path.h"

namespace vt4 {
namespace {

namespace fault = test::fault;
using test::Exists;
using test::Narrow;
using test::ReadBytes;
using test::ReadText;
using test::TempDir;
using test::WriteText;

// ---- the movie list --------------------------------------------------------------

struct RowCase {
    const char* name;
    // A std::string and not a C string, because one case carries a NUL byte in the middle of the
    // row.
    std::string row;
    std::optional<MovieEntry> expected;  // nullopt: the row is skipped
};

MovieEntry Entry(int id, std::string name, std::string digest) { return {id, std::move(name), std::move(digest)}; }

TEST(MovieListTest, RowsReadAsTheScanPatternDoes) {
    // 259 characters is the longest name a row can give. In the 300-character case the first 259
    // become the name, the remaining 41 become the digest, and the "d" after them is ignored as
    // trailing text.
    const std::string name259(259, 'n');
    // The id ends at the first character that is not a digit, so "1005abc def ghi" gives 1005,
    // "abc" and "def". Digests stop at 79 characters, which drops the final "b" of the
    // 80-character one. The smallest id is written as -2147483647 - 1 because 2147483648 does not
    // fit an int.
    const RowCase cases[] = {
        {"three fields", "1000 intro.mp4 abc", Entry(1000, "intro.mp4", "abc")},
        {"only two fields", "1000 intro.mp4", std::nullopt},
        {"only the id", "1000", std::nullopt},
        {"empty", "", std::nullopt},
        {"blanks only", " \t ", std::nullopt},
        {"comment", "# id name digest", std::nullopt},
        {"no id", "intro.mp4 abc def", std::nullopt},
        {"sign without digits", "- intro.mp4 abc", std::nullopt},
        {"any blanks between fields", " \t1001\t\tb.mp4 \v\f d ", Entry(1001, "b.mp4", "d")},
        {"anything after the third field", "1002 c.mp4 d trailing words", Entry(1002, "c.mp4", "d")},
        {"carriage return before the line feed", "1003 c.mp4 dd\r", Entry(1003, "c.mp4", "dd")},
        {"negative id", "-5 x.mp4 d", Entry(-5, "x.mp4", "d")},
        {"plus sign", "+7 x.mp4 d", Entry(7, "x.mp4", "d")},
        {"leading zeros", "0001004 x.mp4 d", Entry(1004, "x.mp4", "d")},
        {"id glued to the name", "1005abc def ghi", Entry(1005, "abc", "def")},
        {"largest id", "2147483647 x.mp4 d", Entry(2147483647, "x.mp4", "d")},
        {"smallest id", "-2147483648 x.mp4 d", Entry(-2147483647 - 1, "x.mp4", "d")},
        {"id beyond int", "2147483648 x.mp4 d", std::nullopt},
        {"id far beyond int", "99999999999999999999999 x.mp4 d", std::nullopt},
        {"name of 259 characters", "1006 " + name259 + " d", Entry(1006, name259, "d")},
        // The width ends the name; the rest of the word is the next field.
        {"name of 300 characters", "1007 " + name259 + std::string(41, 'r') + " d",
         Entry(1007, name259, std::string(41, 'r'))},
        {"digest of 80 characters", "1008 x.mp4 " + std::string(79, 'a') + "b",
         Entry(1008, "x.mp4", std::string(79, 'a'))},
        {"row ends at a NUL byte", std::string("1009 x.mp4\0 d", 13), std::nullopt},
        {"UTF-8 name", "1010 \xC3\xA9t\xC3\xA9.mp4 d", Entry(1010, "\xC3\xA9t\xC3\xA9.mp4", "d")},
        // Names that would lead out of the movie folder.
        {"parent folder", "1011 .. d", std::nullopt},
        {"the folder itself", "1012 . d", std::nullopt},
        {"backslash", "1013 ..\\VT4Hire.exe d", std::nullopt},
        {"slash", "1014 ../VT4Hire.exe d", std::nullopt},
        {"drive", "1015 C:VT4Hire.exe d", std::nullopt},
        {"stream", "1016 intro.mp4:x d", std::nullopt},
        {"control character", "1017 in\x01tro.mp4 d", std::nullopt},
        {"dots in a name", "1018 a..b.mp4 d", Entry(1018, "a..b.mp4", "d")},
        // Names Windows opens as a device, or shortens.
        {"device", "1019 COM1 d", std::nullopt},
        {"device with an extension", "1020 nul.mp4 d", std::nullopt},
        {"device in lower case", "1021 lpt3 d", std::nullopt},
        {"name ending in a dot", "1022 intro. d", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<MovieEntry> movies = ParseMovieList(c.row);
        if (!c.expected) {
            EXPECT_TRUE(movies.empty());
            continue;
        }
        // An assertion, since the lines below index the first element and must not run on an empty
        // list.
        ASSERT_EQ(movies.size(), 1u);
        EXPECT_EQ(movies[0].resourceId, c.expected->resourceId);
        EXPECT_EQ(movies[0].fileName, c.expected->fileName);
        EXPECT_EQ(movies[0].digest, c.expected->digest);
    }
}

TEST(MovieListTest, BadRowsAreSkippedAndTheOthersKeptInOrder) {
    // Six rows, of which three survive: the empty one, 1001 without a digest and 1003 with a path
    // for a name are dropped. The ids of the others don't shift, so 1002 becomes the second
    // element.
    const std::vector<MovieEntry> movies =
        ParseMovieList("1000 a.mp4 d0\n\n1001 b.mp4\n1002 c.mp4 d2\n1003 ../x.mp4 d3\n1004 e.mp4 d4");
    ASSERT_EQ(movies.size(), 3u);
    EXPECT_EQ(movies[0].fileName, "a.mp4");
    EXPECT_EQ(movies[1].fileName, "c.mp4");
    EXPECT_EQ(movies[1].resourceId, 1002);
    EXPECT_EQ(movies[2].fileName, "e.mp4");  // the text after the last LF is a row
    EXPECT_EQ(movies[2].digest, "d4");
    EXPECT_EQ(ParseMovieList("1000 a.mp4 d0\n").size(), 1u);
}

TEST(MovieListTest, PlainNamesOnly) {
    EXPECT_TRUE(IsPlainMovieName(std::wstring_view(L"intro.mp4")));
    // Leading dots are fine as long as the whole name is not "." or "..".
    EXPECT_TRUE(IsPlainMovieName(std::wstring_view(L"...mp4")));
    for (const wchar_t* bad : {L"", L".", L"..", L"a\\b", L"a/b", L"a:b", L"a\tb", L"\x1f"}) {
        SCOPED_TRACE(Narrow(bad));
        EXPECT_FALSE(IsPlainMovieName(std::wstring_view(bad)));
    }
    // A movie under a name the run keeps for its own files would be taken
    // for that file (the record names the movies the uninstall removes).
    EXPECT_TRUE(IsPlainMovieName(std::string_view("intro.mp4")));
    // The endings are recognised in any letter case, because Windows file names don't distinguish
    // it.
    for (const char* reserved : {"intro.mp4.vt4patch-new", "intro.mp4.VT4PATCH-BACKUP", "vt4patch-journal-undo-1"}) {
        SCOPED_TRACE(reserved);
        EXPECT_FALSE(IsPlainMovieName(std::string_view(reserved)));
    }
}

class MoviePayloadTest : public ::testing::Test {
protected:
    // Runs even when an assertion ends a test early, so a payload hidden there can't stay hidden
    // for the next test.
    void TearDown() override { fault::Reset(); }
};

TEST_F(MoviePayloadTest, EmbeddedListNamesTheSampleMovies) {
    const std::vector<MovieEntry> movies = LoadMovieList();
    // Only the count and the names are taken from the small samples. The digests are computed from
    // the embedded bytes, so the test also holds in a build with full-size movies.
    const auto sample = sample::Movies(false);
    ASSERT_EQ(movies.size(), sample.size());
    for (std::size_t i = 0; i < movies.size(); ++i) {
        // Resource ids follow the list order from 1000, so index 5 is resource 1005. Other tests
        // here rely on this when they hide a payload by number.
        EXPECT_EQ(movies[i].resourceId, 1000 + static_cast<int>(i));
        EXPECT_EQ(movies[i].fileName, sample[i].fileName);
        const unsigned char* data = nullptr;
        std::size_t size = 0;
        ASSERT_TRUE(PayloadView(movies[i].resourceId, data, size));
        std::string digest;
        ASSERT_TRUE(Sha256Bytes(data, size, digest));
        EXPECT_EQ(movies[i].digest, digest);
    }
}

TEST_F(MoviePayloadTest, MissingListIsEmpty) {
    fault::HidePayload(PayloadMovieList);
    EXPECT_TRUE(LoadMovieList().empty());
}

TEST_F(MoviePayloadTest, SizeIsTheSumOfTheResources) {
    const std::vector<MovieEntry> movies = LoadMovieList();
    // The build embeds the small sample movies or, on request, full-size ones.
    const bool fullSize = PayloadSize(1000) == sample::Movies(true)[0].size;
    std::uint64_t expected = 0;
    for (const auto& movie : sample::Movies(fullSize)) expected += movie.size;
    EXPECT_EQ(MovieSizeBytes(movies), expected);

    // A missing resource counts 0.
    fault::HidePayload(1005);
    // Resource 1005 is the movie at index 5, so exactly its size is missing from the sum.
    EXPECT_EQ(MovieSizeBytes(movies), expected - sample::Movies(fullSize)[5].size);
    EXPECT_EQ(MovieSizeBytes({Entry(4242, "none.mp4", "d")}), 0u);
}

TEST(MovieSizeTest, ShownInWholeMebibytes) {
    // Rounds down: 266 * 1048576 = 278921216, which leaves 55534 bytes over. One byte short of a
    // mebibyte therefore shows as 0.
    EXPECT_EQ(MovieSizeMebibytes(278976750), 266u);  // the real release
    EXPECT_EQ(MovieSizeMebibytes(1048575), 0u);
    EXPECT_EQ(MovieSizeMebibytes(1048576), 1u);
    std::uint64_t total = 0;
    for (const auto& movie : sample::Movies(true)) total += movie.size;
    EXPECT_EQ(total, 278976750u);
}

// ---- status and plan lines --------------------------------------------------------

struct LinesCase {
    const char* name;
    bool withList, moviesOn;
    // What the last install recorded. Only the exact value "1" for hd_movies means that movies
    // were on, so "yes" plans no removal.
    InstallRecord previous;
    std::wstring status, plan;
};

TEST(MovieLinesTest, StatusAndPlan) {
    const std::vector<MovieEntry> movies = LoadMovieList();
    // The size is computed rather than spelled out because the embedded movies may be the small or
    // the full-size ones. Their number is the same in both.
    const std::wstring install = platform::DisplayPath(L"  - install 21 upscaled movies in vt4patch-hd\\ (") +
                                 std::to_wstring(MovieSizeMebibytes(MovieSizeBytes(movies))) + L" MB)\n";
    const std::wstring remove = platform::DisplayPath(L"  - remove the upscaled movies from vt4patch-hd\\\n");
    const std::wstring on = L"Upscaled movies: on\n", off = L"Upscaled movies: off\n";
    const std::wstring none = L"Upscaled movies: not included in this build\n";
    const LinesCase cases[] = {
        {"on, first install", true, true, {}, on, install},
        {"on, update", true, true, {{"hd_movies", "1"}}, on, install},
        {"off, first install", true, false, {}, off, L""},
        {"off, were on", true, false, {{"hd_movies", "1"}}, off, remove},
        {"off, were off", true, false, {{"hd_movies", "0"}}, off, L""},
        {"off, odd value", true, false, {{"hd_movies", "yes"}}, off, L""},
        {"build without movies", false, false, {}, none, L""},
        // Such a build leaves installed movies alone, so it plans no removal.
        {"build without movies, were on", false, false, {{"hd_movies", "1"}}, none, L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty list is how a build without movies looks to the code under test.
        const std::vector<MovieEntry> list = c.withList ? movies : std::vector<MovieEntry>{};
        test::LogCapture log;
        PrintMovieStatus(list, c.moviesOn);
        EXPECT_EQ(log.text(), c.status);
        // Cleared between the two calls so that the plan is compared without the status line
        // before it.
        log.Clear();
        PrintMoviePlan(list, c.moviesOn, c.previous);
        EXPECT_EQ(log.text(), c.plan);
    }
}

// ---- the movie step and the removal -----------------------------------------------

class MoviesTest : public ::testing::Test {
protected:
    // Each test gets its own copy of the list and may empty or replace it to act as another build.
    void SetUp() override { movies_ = LoadMovieList(); }
    void TearDown() override { fault::Reset(); }

    std::wstring Folder() const { return dir_ / "vt4patch-hd"; }
    std::wstring Movie(const std::string& name) const { return dir_ / ("vt4patch-hd/" + name); }
    std::wstring Movie(std::size_t index) const { return Movie(movies_.at(index).fileName); }
    // The path as the program joins it.
    std::wstring JoinedMovie(std::size_t index) const {
        return JoinPath(JoinPath(dir_.path(), L"vt4patch-hd"), Utf8ToWide(movies_.at(index).fileName));
    }

    // One movie step in a run of its own, capturing what it prints; a failed
    // step is rolled back as the install run does. `arrange` runs once the
    // run's journal is there; `stepOperations_` counts the mutating
    // operations of the step itself.
    bool Apply(bool on, const InstallRecord& previous, void (*arrange)() = nullptr) {
        test::LogCapture log;
        // Empties the record before the step, so a caller must not pass record_ itself as
        // `previous`: it is taken by reference and would be empty by the time it is read. Tests
        // pass a copy.
        record_.clear();
        RunChanges changes;
        EXPECT_TRUE(changes.Begin(dir_.path()));
        // Faults are armed only after Begin, so that the operations that set up the journal
        // neither use up a counted failure nor fail themselves.
        if (arrange) arrange();
        GameFolder folder;
        EXPECT_TRUE(folder.Open(dir_.path(), &changes));
        const long before = fault::Count();
        const bool ok = ApplyMovies(folder, movies_, on, previous, record_);
        stepOperations_ = fault::Count() - before;
        // The entries have to be read while the run is still open, before it is finished or rolled
        // back.
        reported_ = changes.Entries();
        // Disarms the fault before the run is closed; otherwise it could strike the rollback,
        // which is expected to succeed.
        fault::Reset();
        if (ok) changes.Finish();
        else changes.RollBack();
        // Taken last so that the text includes what the rollback prints.
        log_ = log.text();
        return ok;
    }
    // A first install with movies on that must succeed; returns its record.
    InstallRecord Install() {
        EXPECT_TRUE(Apply(true, {}));
        return record_;
    }
    std::wstring Remove(const InstallRecord& entries) {
        test::LogCapture log;
        // Works on the folder directly, with no run or journal around it, as the uninstall does.
        RemoveRecordedMovies(dir_.path(), entries);
        return log.text();
    }

    std::vector<std::string> MovieKeys() const {
        std::vector<std::string> keys;
        // The prefix keeps hd_movies and hd_dir_created out of the result, so its size is the
        // number of recorded movies.
        for (const auto& [key, value] : record_)
            if (key.rfind("movie.", 0) == 0) keys.push_back(key);
        return keys;
    }
    bool HasPayloadBytes(std::size_t index) const {
        const unsigned char* data = nullptr;
        std::size_t size = 0;
        // A hidden resource also gives false, so this is of use only after the faults are reset,
        // which Apply does before it returns.
        if (!PayloadView(movies_.at(index).resourceId, data, size)) return false;
        return ReadBytes(Movie(index)) == test::Bytes(data, data + size);
    }

    TempDir dir_;
    std::vector<MovieEntry> movies_;
    // The full paths of the step's reports of `kind`, in order.
    std::vector<std::wstring> Reported(const std::string& kind) const {
        std::vector<std::wstring> paths;
        // The journal holds paths relative to the game folder in UTF-8, in the first field of an
        // entry. They are joined to the folder here to compare with JoinedMovie.
        for (const JournalEntry& entry : reported_)
            if (entry.kind == kind) paths.push_back(JoinPath(dir_.path(), Utf8ToWide(entry.fields.at(0))));
        return paths;
    }

    // Leaves out the operations of Begin, Open and Finish, so 0 means that the step itself changed
    // nothing.
    long stepOperations_ = 0;
    std::vector<JournalEntry> reported_;
    InstallRecord record_;
    std::wstring log_;
};

TEST_F(MoviesTest, FirstInstallWritesEveryMovie) {
    ASSERT_EQ(movies_.size(), 21u);
    ASSERT_TRUE(Apply(true, {}));
    EXPECT_EQ(log_, L"Upscaled movies: 21 installed, 0 already up to date\n");
    EXPECT_EQ(record_.at("hd_movies"), "1");
    EXPECT_EQ(record_.at("hd_dir_created"), "1");
    EXPECT_EQ(MovieKeys().size(), 21u);
    // 21 movie keys plus hd_movies and hd_dir_created.
    EXPECT_EQ(record_.size(), 23u);
    EXPECT_EQ(Reported("folder"), std::vector<std::wstring>{JoinPath(dir_.path(), L"vt4patch-hd")});
    ASSERT_EQ(Reported("new").size(), 21u);
    for (std::size_t i = 0; i < movies_.size(); ++i) {
        SCOPED_TRACE(movies_[i].fileName);
        // The recorded digest is what later tells an untouched movie from one the user has
        // changed.
        EXPECT_EQ(record_.at("movie." + movies_[i].fileName), movies_[i].digest);
        EXPECT_EQ(Reported("new")[i], JoinedMovie(i));
        EXPECT_TRUE(HasPayloadBytes(i));
        // Movies are written under a temporary name and then moved, so no temporary file may be
        // left after a success.
        EXPECT_FALSE(Exists(Movie(i) + L".vt4patch-new"));
    }
}

TEST_F(MoviesTest, RepeatedRunWritesNothing) {
    const InstallRecord first = Install();
    const test::Snapshot before = test::TakeSnapshot(dir_.path());
    fault::Reset();
    ASSERT_TRUE(Apply(true, first));
    EXPECT_EQ(stepOperations_, 0);  // not even a change reported
    EXPECT_EQ(test::DiffSnapshots(before, test::TakeSnapshot(dir_.path())), "");
    EXPECT_EQ(log_, L"Upscaled movies: 0 installed, 21 already up to date\n");
    // This run did not create the folder, yet the mark has to be carried from the old record, or a
    // later uninstall would no longer know the folder is the patch's to remove.
    EXPECT_EQ(record_, first);  // hd_dir_created is taken over
}

TEST_F(MoviesTest, UsersOwnFileIsKeptAndNotRecorded) {
    WriteText(Movie(0), "my own intro");  // the folder is the user's too
    ASSERT_TRUE(Apply(true, {}));
    EXPECT_NE(
        log_.find(platform::DisplayPath(L"Keeping your own vt4patch-hd\\" + Utf8ToWide(movies_[0].fileName) + L"\n")),
        std::wstring::npos)
        << Narrow(log_);
    EXPECT_NE(log_.find(L"Upscaled movies: 20 installed, 0 already up to date\n"), std::wstring::npos);
    EXPECT_EQ(ReadText(Movie(0)), "my own intro");
    // Without a key in the record the file stays the user's: later runs won't overwrite it and the
    // uninstall won't delete it.
    EXPECT_FALSE(record_.count("movie." + movies_[0].fileName));
    EXPECT_FALSE(record_.count("hd_dir_created"));
    EXPECT_TRUE(Reported("folder").empty());
    EXPECT_EQ(MovieKeys().size(), 20u);

    // The next run keeps it as well; uninstall leaves it and the user's folder.
    const InstallRecord first = record_;
    ASSERT_TRUE(Apply(true, first));
    EXPECT_EQ(ReadText(Movie(0)), "my own intro");
    EXPECT_EQ(Remove(first), L"Removed 20 upscaled movie(s)\n");
    EXPECT_EQ(ReadText(Movie(0)), "my own intro");
    EXPECT_TRUE(Exists(Folder()));
}

// A recorded name is the patch's own, so contents that differ from the digest are repaired. The
// same contents under an unrecorded name would be kept as the user's file.
TEST_F(MoviesTest, DamagedRecordedMovieIsOverwrittenByAnInstall) {
    const InstallRecord first = Install();
    WriteText(Movie(3), "damaged");
    ASSERT_TRUE(Apply(true, first));
    EXPECT_EQ(log_, L"Upscaled movies: 1 installed, 20 already up to date\n");
    EXPECT_TRUE(HasPayloadBytes(3));
    EXPECT_EQ(record_, first);
    EXPECT_EQ(Reported("new"), std::vector<std::wstring>{JoinedMovie(3)});
}

// The opposite choice to the install: a file that no longer matches its recorded digest may hold
// the user's work, so the removal leaves it and with it the folder.
TEST_F(MoviesTest, DamagedRecordedMovieIsLeftByTheRemoval) {
    const InstallRecord first = Install();
    WriteText(Movie(3), "damaged");
    EXPECT_EQ(Remove(first), L"Removed 20 upscaled movie(s)\n");
    EXPECT_EQ(ReadText(Movie(3)), "damaged");
    EXPECT_TRUE(Exists(Folder()));  // not empty
    for (std::size_t i = 0; i < movies_.size(); ++i)
        if (i != 3) {
            EXPECT_FALSE(Exists(Movie(i))) << movies_[i].fileName;
        }
}

TEST_F(MoviesTest, SwitchedOffOnAnUpdateRemovesThemAndTheFolder) {
    const InstallRecord first = Install();
    ASSERT_TRUE(Apply(false, first));
    EXPECT_EQ(log_, L"Removed 21 upscaled movie(s)\n");
    EXPECT_FALSE(Exists(Folder()));
    // With the folder gone, both the movie keys and hd_dir_created have to go too; only the
    // setting remains.
    EXPECT_EQ(record_, (InstallRecord{{"hd_movies", "0"}}));
}

TEST_F(MoviesTest, SwitchedOffKeepsAFolderThatStillHoldsFiles) {
    const InstallRecord first = Install();
    WriteText(Movie("notes.txt"), "mine");
    WriteText(Movie(7), "changed by the user");
    ASSERT_TRUE(Apply(false, first));
    // 21 recorded less movie 7, whose digest no longer matches. notes.txt was never recorded and
    // is not counted.
    EXPECT_EQ(log_, L"Removed 20 upscaled movie(s)\n");
    EXPECT_EQ(ReadText(Movie("notes.txt")), "mine");
    EXPECT_EQ(ReadText(Movie(7)), "changed by the user");
    // The folder is still the patch's to remove later.
    EXPECT_EQ(record_, (InstallRecord{{"hd_dir_created", "1"}, {"hd_movies", "0"}}));
}

TEST_F(MoviesTest, UserMadeFolderIsUsedAndNeverRemoved) {
    std::filesystem::create_directories(std::filesystem::path(Folder()));
    const InstallRecord first = Install();
    // The mark is set only when the step creates the folder itself. Its absence is what keeps the
    // folder in place below, even once it is empty.
    EXPECT_FALSE(first.count("hd_dir_created"));
    EXPECT_TRUE(Reported("folder").empty());
    EXPECT_EQ(MovieKeys().size(), 21u);

    ASSERT_TRUE(Apply(false, first));
    EXPECT_EQ(log_, L"Removed 21 upscaled movie(s)\n");
    EXPECT_TRUE(Exists(Folder()));
    EXPECT_EQ(record_, (InstallRecord{{"hd_movies", "0"}}));

    Install();
    // The direct removal has to respect the missing mark just as the switched-off step did above.
    Remove(record_);  // as uninstall does
    EXPECT_TRUE(Exists(Folder()));
    EXPECT_TRUE(std::filesystem::is_empty(std::filesystem::path(Folder())));
}

TEST_F(MoviesTest, OffWithoutAnEarlierInstallTouchesNothing) {
    const test::Snapshot before = test::TakeSnapshot(dir_.path());
    ASSERT_TRUE(Apply(false, {}));
    EXPECT_EQ(record_, (InstallRecord{{"hd_movies", "0"}}));
    EXPECT_EQ(log_, L"");
    EXPECT_EQ(test::DiffSnapshots(before, test::TakeSnapshot(dir_.path())), "");
}

TEST_F(MoviesTest, BuildWithoutMoviesKeepsTheRecordedOnes) {
    const InstallRecord first = Install();
    const test::Snapshot before = test::TakeSnapshot(dir_.path());
    // From here on the fixture acts as a build without movies, while the files and the record of
    // the first install remain.
    movies_.clear();
    for (const bool on : {false, true}) {  // "on" needs a list
        SCOPED_TRACE(on);
        ASSERT_TRUE(Apply(on, first));
        // The whole old record is carried over. If its movie keys were dropped, a later uninstall
        // could not find the files that are still there.
        EXPECT_EQ(record_, first);
        EXPECT_EQ(log_, L"");
        EXPECT_EQ(test::DiffSnapshots(before, test::TakeSnapshot(dir_.path())), "");
    }
    // Without an earlier install such a build records nothing at all.
    ASSERT_TRUE(Apply(false, {}));
    // Not even hd_movies is written, since "0" would claim a choice this build doesn't offer.
    EXPECT_TRUE(record_.empty());
}

TEST_F(MoviesTest, MoviesNoLongerListedAreRemovedOnAnUpdate) {
    InstallRecord previous = Install();
    WriteText(Movie("retired.mp4"), "an old movie");
    WriteText(Movie("changed.mp4"), "edited since");
    std::string retiredDigest, otherDigest;
    // The length is given by hand: both texts have 12 characters. The first digest matches
    // retired.mp4 as it lies on disk, while the second differs from the contents of changed.mp4.
    ASSERT_TRUE(Sha256Bytes("an old movie", 12, retiredDigest));
    ASSERT_TRUE(Sha256Bytes("as installed", 12, otherDigest));
    previous["movie.retired.mp4"] = retiredDigest;
    previous["movie.changed.mp4"] = otherDigest;
    ASSERT_TRUE(Apply(true, previous));
    EXPECT_EQ(log_, L"Removed 1 upscaled movie(s)\nUpscaled movies: 0 installed, 21 already up to date\n");
    EXPECT_FALSE(Exists(Movie("retired.mp4")));
    EXPECT_EQ(ReadText(Movie("changed.mp4")), "edited since");
    EXPECT_FALSE(record_.count("movie.retired.mp4"));
    // The key goes although the file stays: a changed movie that is no longer listed becomes the
    // user's own.
    EXPECT_FALSE(record_.count("movie.changed.mp4"));
    EXPECT_EQ(MovieKeys().size(), 21u);
}

TEST_F(MoviesTest, RecordedNamesThatLeaveTheFolderAreIgnored) {
    Install();
    const std::string victim = "victim of a record";
    WriteText(dir_ / "victim.txt", victim);
    std::string digest;
    ASSERT_TRUE(Sha256Bytes(victim.data(), victim.size(), digest));
    InstallRecord entries;
    // Each key carries the true digest of victim.txt, so the digest check would allow the
    // deletion. Only the check of the name keeps the file.
    for (const char* name :
         {"..\\victim.txt", "../victim.txt", "..", "vt4patch-hd:..\\victim.txt", "\x01..\\victim.txt"})
        entries[std::string("movie.") + name] = digest;
    // A key with nothing after the prefix would stand for the folder itself.
    entries["movie."] = digest;
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on);
        if (on) {
            EXPECT_TRUE(Apply(true, entries));
        } else {
            EXPECT_EQ(Remove(entries), L"");
        }
        EXPECT_EQ(ReadText(dir_ / "victim.txt"), victim);
    }
}

// Such keys come only from a record edited by hand or damaged: the patch never
// installs a movie under a device name. On Windows reading one would wait on
// the device forever.
const char* const kDeviceMovieNames[] = {"COM1", "nul.mp4", "Aux", "con.txt", "LPT9.mp4", "prn", "intro.mp4."};

// "intro.mp4." is no device, but Windows drops the final dot and would open intro.mp4 instead. The
// step has to succeed despite such keys and leave them out of the new record.
TEST_F(MoviesTest, RecordedDeviceNamesAreLeftAlone) {
    const InstallRecord installed = Install();
    InstallRecord previous = installed;
    for (const char* name : kDeviceMovieNames) previous[std::string("movie.") + name] = movies_[0].digest;
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on);
        ASSERT_TRUE(Apply(on, previous));
        for (const char* name : kDeviceMovieNames) EXPECT_FALSE(record_.count(std::string("movie.") + name));
    }
    // The pass with movies off has already removed the real ones, and the odd names are skipped,
    // so there is nothing to count or print.
    EXPECT_EQ(Remove(previous), L"");
}

TEST_F(MoviesTest, ListedNamesThatLeaveTheFolderAreNotWritten) {
    // Set directly, past ParseMovieList, which would have dropped these rows. The movie step has
    // to refuse such names on its own; it skips them without failing and still creates the folder.
    movies_ = {Entry(1000, "..\\VT4Hire.exe", "d"), Entry(1001, "../VT4Hire.exe", "d"), Entry(1002, "..", "d")};
    ASSERT_TRUE(Apply(true, {}));
    EXPECT_FALSE(Exists(dir_ / "VT4Hire.exe"));
    EXPECT_TRUE(Reported("new").empty());
    EXPECT_EQ(log_, L"Upscaled movies: 0 installed, 0 already up to date\n");
    EXPECT_TRUE(std::filesystem::is_empty(std::filesystem::path(Folder())));
}

// ---- failures ---------------------------------------------------------------------------

struct FailureCase {
    const char* name;
    // A plain function pointer, so the lambdas can't capture anything. Apply calls it once the
    // journal exists.
    void (*arrange)();
    std::wstring error;
};

TEST_F(MoviesTest, FailedMovieRollsTheRunBack) {
    // Mutating operations of a first install: the folder's note and the
    // folder, each movie's note, then each movie's temporary file in list
    // order, then the moves in the same order.
    const FailureCase cases[] = {
        {"temporary file not written", [] { fault::FailNth(2 + 21 + 5); },
         L"error: could not install vt4patch-hd\\op01_briefing.mp4\n"},
        {"temporary file not flushed while the next ones are written",
         [] { fault::FailFlushOf(L"\\op01_briefing.mp4.vt4patch-new"); },
         L"error: could not install vt4patch-hd\\op01_briefing.mp4\n"},
        {"temporary file not moved", [] { fault::FailPath(L"\\op01_briefing.mp4"); },
         L"error: could not install vt4patch-hd\\op01_briefing.mp4\n"},
        {"last movie not flushed", [] { fault::FailFlushOf(L"\\tutorial.mp4.vt4patch-new"); },
         L"error: could not install vt4patch-hd\\tutorial.mp4\n"},
        {"last movie's flush after the move fails", [] { fault::FailFlushAfterMove(21); },
         L"error: could not install vt4patch-hd\\tutorial.mp4\n"},
        {"resource missing", [] { fault::HidePayload(1004); },
         L"error: could not install vt4patch-hd\\op01_briefing.mp4\n"},
        {"folder not created", [] { fault::FailPath(L"\\vt4patch-hd"); }, L"error: could not create vt4patch-hd\n"},
    };
    // The cases above depend on these positions. Index 4 is resource 1004 and the fifth temporary
    // file, so its write is operation 2 + 21 + 5 = 28, and the flush after the 21st move belongs
    // to the last movie. A changed list should fail here, not in a puzzling way below.
    ASSERT_EQ(movies_.at(4).fileName, "op01_briefing.mp4");
    ASSERT_EQ(movies_.size(), 21u);
    ASSERT_EQ(movies_.back().fileName, "tutorial.mp4");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fault::Reset();
        EXPECT_FALSE(Apply(true, {}, c.arrange));
        EXPECT_EQ(log_,
                  platform::DisplayPath(c.error) + L"Rolling back...\nRollback complete. Backups were not deleted.\n");
        // Nothing is left: no movie, no temporary file, no folder.
        EXPECT_EQ(test::DiffSnapshots({}, test::TakeSnapshot(dir_.path())), "");
    }
}

TEST_F(MoviesTest, FailedUpdateKeepsTheFolderAnEarlierRunMade) {
    const InstallRecord first = Install();
    WriteText(Movie(2), "damaged");
    WriteText(Movie(9), "damaged too");
    // Movie 9 has to be rewritten because it is damaged, but its resource is gone, so the step
    // fails. An undamaged movie would not need writing.
    fault::HidePayload(movies_[9].resourceId);
    EXPECT_FALSE(Apply(true, first));
    EXPECT_EQ(log_, platform::DisplayPath(L"error: could not install vt4patch-hd\\" + Utf8ToWide(movies_[9].fileName)) +
                        L"\nRolling back...\nRollback complete. Backups were not deleted.\n");
    // The rollback undoes only what this run did, and the folder came from the first install.
    EXPECT_TRUE(Exists(Folder()));
    EXPECT_EQ(ReadText(Movie(9)), "damaged too");
    for (std::size_t i = 0; i < movies_.size(); ++i)
        if (i != 2 && i != 9) {
            EXPECT_TRUE(HasPayloadBytes(i)) << movies_[i].fileName;
        }
}

// A recorded movie that changed since is set aside before it is written
// anew: an update failing after it was moved into place puts back what was
// there, rather than leaving the name empty.
TEST_F(MoviesTest, ARewrittenMovieComesBackWhenTheUpdateFails) {
    const InstallRecord first = Install();
    ASSERT_EQ(movies_.back().fileName, "tutorial.mp4");
    WriteText(Movie(2), "damaged");
    // Index 20 is the last of 21. It has to be damaged too, or it would be up to date and have no
    // temporary file whose flush could fail.
    WriteText(Movie(20), "damaged too");
    // Movie 2 is in place by the time the last one's flush fails.
    EXPECT_FALSE(Apply(true, first, [] { fault::FailFlushOf(L"\\tutorial.mp4.vt4patch-new"); }));
    EXPECT_EQ(log_, L"error: could not install " + platform::DisplayPath(L"vt4patch-hd\\tutorial.mp4") +
                        L"\nRolling back...\nRollback complete. Backups were not deleted.\n");
    EXPECT_EQ(ReadText(Movie(2)), "damaged");
    EXPECT_EQ(ReadText(Movie(20)), "damaged too");
    for (const std::size_t i : {2u, 20u}) {
        // The file set aside has to be moved back under its own name, not copied, or it would
        // remain next to the movie.
        EXPECT_FALSE(Exists(Movie(i) + L".vt4patch-replaced"));
        EXPECT_FALSE(Exists(Movie(i) + L".vt4patch-new"));
    }
}

}  // namespace
}  // namespace vt4
