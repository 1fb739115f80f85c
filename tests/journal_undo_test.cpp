// The undo's reading of a journal, group by group and newest first, backwards
// from the file a block at a time, and its "undone" notes written many at
// once: what comes back across the blocks' edges, what a damaged line does,
// and that an undo cut short between its notes is finished right.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "core/digest.h"
#include "core/file_lines.h"
#include "core/file_names.h"
#include "core/paths.h"
#include "core/run_journal.h"
#include "platform/directories.h"
#include "platform/streams.h"
#include "platform/whole_files.h"
#include "run/interrupted_run.h"
#include "run/recovery.h"
#include "run/run_changes.h"
#include "run/undo.h"
#include "tests/support/fault_table.h"
#include "tests/support/test_support.h"

namespace vt4 {
namespace {

using test::LogCapture;
using test::TempDir;

constexpr std::size_t kBlock = 64 * 1024;  // the readers' block

std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    ForEachLineOf(text, [&lines](std::string_view line) {
        lines.emplace_back(line);
        return true;
    });
    return lines;
}

TEST(LinesBackward, ComeBackAsTheyReadForwardLastFirst) {
    const std::string shortLine = "short\n";
    const std::string longLine = std::string(3 * kBlock + 17, 'x') + "\n";
    // Lines of a size that do not divide the block, so that block edges fall
    // at every place in a line.
    std::string many;
    for (int i = 0; many.size() < 3 * kBlock; ++i) many += std::string(97 + i % 13, 'a' + i % 26) + "\n";
    struct Case {
        const char* what;
        std::string before, range, after;
    };
    const Case cases[] = {
        {"nothing", "", "", ""},
        {"one line", "", shortLine, ""},
        {"lines across the blocks' edges", "", many, ""},
        {"a line longer than three blocks among others", "", shortLine + longLine + shortLine, ""},
        {"a line longer than a block first", "", longLine + many, ""},
        {"a line ending just at a block's edge", "", std::string(kBlock - 1, 'e') + "\n" + shortLine, ""},
        {"empty lines", "", "\n\n" + shortLine + "\n", ""},
        {"a range in the middle of the file", many + longLine, many + shortLine, longLine + many},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::wstring path = dir / "lines.txt";
        test::WriteText(path, c.before + c.range + c.after);
        platform::InputFile input;
        ASSERT_TRUE(input.Open(path));
        std::vector<std::string> read;
        ASSERT_EQ(ForEachLineBackwardOf(input, c.before.size(), c.before.size() + c.range.size(),
                                        [&read](std::string_view line) {
                                            read.emplace_back(line);
                                            return true;
                                        }),
                  LinesRead::Read);
        std::vector<std::string> expected = LinesOf(c.range);
        std::reverse(expected.begin(), expected.end());
        ASSERT_EQ(read.size(), expected.size());
        EXPECT_TRUE(read == expected);
    }
}

TEST(LinesBackward, StopWhenTold) {
    TempDir dir;
    const std::wstring path = dir / "lines.txt";
    test::WriteText(path, "a\nb\nc\n");
    platform::InputFile input;
    ASSERT_TRUE(input.Open(path));
    std::vector<std::string> read;
    EXPECT_EQ(ForEachLineBackwardOf(input, 0, 6,
                                    [&read](std::string_view line) {
                                        read.emplace_back(line);
                                        return read.size() < 2;
                                    }),
              LinesRead::Stopped);
    EXPECT_EQ(read, (std::vector<std::string>{"c\n", "b\n"}));
}

// Entries of three groups mixed, long enough that the journal spans many
// blocks, some undone by their number.
class JournalLayoutRead : public testing::Test {
protected:
    static std::size_t GroupOf(const JournalEntry& entry) {
        if (entry.kind == journal_kind::New) return 0;
        return entry.kind == journal_kind::Folder ? 1 : 2;
    }

    void SetUp() override {
        ASSERT_TRUE(journal_.Begin(dir_.path()));
        std::vector<std::size_t> undone;
        for (int i = 0; i < kCount; ++i) {
            const std::string name = "vt4patch-hd-textures/" + std::string(120 + i % 37, 'n') + std::to_string(i);
            if (i % 7 == 3) ASSERT_TRUE(journal_.NoteFolder(dir_ / name));
            else if (i % 11 == 5) ASSERT_TRUE(journal_.NoteMove(dir_ / name, dir_ / (name + ".moved")));
            else ASSERT_TRUE(journal_.NoteNew(dir_ / (name + ".dds"), std::string(64, 'a' + i % 6)));
            if (i % 5 == 0) undone.push_back(static_cast<std::size_t>(i));
        }
        ASSERT_TRUE(journal_.NoteUndone(undone));
        entries_ = journal_.Entries();
        ASSERT_EQ(entries_.size(), static_cast<std::size_t>(kCount));
    }
    void TearDown() override {
        journal_.Discard();
        test::fault::Reset();
    }

    // The entries of `group` not undone, newest first.
    std::vector<JournalEntry> Expected(std::size_t group) const {
        std::vector<JournalEntry> expected;
        for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
            if (GroupOf(*it) == group && it->index % 5 != 0) expected.push_back(*it);
        return expected;
    }

    JournalRead ReadGroup(const JournalLayout& layout, std::size_t group, std::vector<JournalEntry>& read) {
        read.clear();
        return journal_.ForEachNewestFirst(layout, group, GroupOf, [&read](const JournalEntry& entry) {
            read.push_back(entry);
            return true;
        });
    }

    static constexpr int kCount = 3000;  // about 600 KB, ten blocks
    TempDir dir_;
    RunJournal journal_;
    std::vector<JournalEntry> entries_;
};

TEST_F(JournalLayoutRead, EachGroupComesBackNewestFirstWithoutWhatIsUndone) {
    JournalLayout fromRun, fromFolder;
    ASSERT_EQ(journal_.LayOut(3, GroupOf, fromRun), JournalRead::Read);
    ASSERT_EQ(LayOutRunJournal(dir_.path(), {}, 3, GroupOf, fromFolder), JournalRead::Read);
    EXPECT_EQ(fromRun.pending, static_cast<std::size_t>(kCount - kCount / 5));
    EXPECT_EQ(fromFolder.pending, fromRun.pending);
    EXPECT_EQ(fromFolder.validBytes, fromRun.validBytes);
    EXPECT_FALSE(fromRun.committed);
    for (std::size_t group = 0; group < 3; ++group) {
        SCOPED_TRACE("group " + std::to_string(group));
        const std::vector<JournalEntry> expected = Expected(group);
        ASSERT_FALSE(expected.empty());
        std::vector<JournalEntry> read;
        ASSERT_EQ(ReadGroup(fromFolder, group, read), JournalRead::Read);
        ASSERT_EQ(read.size(), expected.size());
        for (std::size_t i = 0; i < read.size(); ++i) {
            ASSERT_EQ(read[i].index, expected[i].index) << i;
            ASSERT_EQ(read[i].kind, expected[i].kind) << i;
            ASSERT_EQ(read[i].fields, expected[i].fields) << i;
        }
    }
}

// A line in the middle that no longer passes its check is damage, found by
// the reading in order and by the reading backwards of a layout made before.
TEST_F(JournalLayoutRead, ALineDamagedInTheMiddleIsFoundEitherWay) {
    JournalLayout layout;
    ASSERT_EQ(journal_.LayOut(3, GroupOf, layout), JournalRead::Read);
    const std::wstring path = dir_ / test::Narrow(RunJournalName);
    test::Bytes bytes = test::ReadBytes(path);
    ASSERT_GT(bytes.size(), 8 * kBlock);
    const std::size_t middle = bytes.size() / 2;
    const std::size_t start = std::string(bytes.begin(), bytes.begin() + middle).rfind('\n') + 1;
    bytes[start + 5] ^= 1;
    // Closed first: Windows lets no one else write to a file held open.
    journal_.Abandon();
    test::WriteBytes(path, bytes);
    ASSERT_EQ(test::ReadBytes(path), bytes);

    JournalLayout again;
    EXPECT_EQ(LayOutRunJournal(dir_.path(), {}, 3, GroupOf, again), JournalRead::Damaged);
    std::vector<JournalEntry> read;
    bool damaged = false;
    for (std::size_t group = 0; group < 3; ++group)
        damaged = ReadGroup(layout, group, read) == JournalRead::Damaged || damaged;
    EXPECT_TRUE(damaged);
    // And the next run changes nothing of the folder for it.
    LogCapture log;
    EXPECT_FALSE(RecoverInterruptedRun(dir_.path()));
    EXPECT_NE(test::Narrow(log.text()).find("is damaged; it was kept and nothing was changed"), std::string::npos);
}

// One entry line as the journal writes it.
std::string Line(const std::string& body) {
    std::string digest;
    Sha256Bytes(body.data(), body.size(), digest);
    return body + "\t" + digest.substr(0, 16) + "\n";
}

// The layout reads a journal as the reading that keeps every entry does: the
// same answer, and group by group the same changes left, newest first.
TEST(JournalLayoutText, AgreesWithTheReadingThatKeepsTheEntries) {
    const std::string header = "vt4patch journal 1\n";
    const std::string a = Line("new\ta.txt"), b = Line("folder\tb"), c = Line("wine-registry\t\tddraw=1:00");
    const std::string d = Line("move\tc.txt\td.txt");
    const std::string cases[] = {
        "",
        header.substr(0, 5),
        header,
        header + a + b + c + d,
        header + a + b + c + d + a.substr(0, 7),
        header + a + b + Line("undone") + c + d + Line("undone\t0"),
        header + a + b + c + d + Line("undone\t3") + Line("undone") + Line("undone"),
        header + a + b + Line("commit"),
        header + a + "new\tb.txt" + a.substr(9) + b,
        header + a + Line("undone\t4"),
    };
    const std::set<std::string> others{"wine-registry"};
    const auto group = [](const JournalEntry& entry) { return entry.kind.size() % 3; };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        TempDir dir;
        test::WriteText(dir / test::Narrow(RunJournalName), text);
        JournalContents contents;
        JournalLayout layout;
        const JournalRead read = ReadRunJournal(dir.path(), others, contents);
        ASSERT_EQ(LayOutRunJournal(dir.path(), others, 3, group, layout), read);
        if (read != JournalRead::Read) continue;
        EXPECT_EQ(layout.committed, contents.committed);
        EXPECT_EQ(layout.validBytes, contents.validBytes);
        EXPECT_EQ(layout.pending, contents.pending.size());
        RunJournal journal;
        ASSERT_TRUE(journal.Resume(dir.path(), layout.validBytes, others));
        for (std::size_t g = 0; g < 3; ++g) {
            std::vector<std::size_t> expected, read;
            for (auto it = contents.pending.rbegin(); it != contents.pending.rend(); ++it)
                if (group(*it) == g) expected.push_back(it->index);
            ASSERT_EQ(journal.ForEachNewestFirst(layout, g, group,
                                                 [&read](const JournalEntry& entry) {
                                                     read.push_back(entry.index);
                                                     return true;
                                                 }),
                      JournalRead::Read);
            EXPECT_EQ(read, expected) << "group " << g;
        }
        journal.Abandon();
    }
}

// Texture files in several folders, noted and written as the texture step
// does, many more than one group of notes.
class GroupedNotes : public testing::Test {
protected:
    void SetUp() override { test::fault::Reset(); }
    void TearDown() override { test::fault::Reset(); }

    std::wstring Journal() const { return JoinPath(dir_.path(), RunJournalName); }

    void WriteTextures(RunChanges& changes) {
        ASSERT_TRUE(changes.NewFolder(dir_ / "vt4patch-hd-textures"));
        ASSERT_TRUE(platform::MakeDirectory(dir_ / "vt4patch-hd-textures"));
        for (int f = 0; f < kFolders; ++f) {
            const std::string folder = "vt4patch-hd-textures/set" + std::to_string(f);
            ASSERT_TRUE(changes.NewFolder(dir_ / folder));
            ASSERT_TRUE(platform::MakeDirectory(dir_ / folder));
            std::vector<std::wstring> files;
            for (int i = 0; i < kCount / kFolders; ++i)
                files.push_back(dir_ / (folder + "/t" + std::to_string(i) + ".dds"));
            ASSERT_TRUE(changes.NewFiles(files));
            for (const std::wstring& file : files) test::WriteText(file, "texture");
        }
    }

    // The journal's appends since the last Reset.
    long JournalOperations() const {
        for (const auto& [path, count] : test::fault::Operations())
            if (path == Journal()) return count;
        return 0;
    }

    static constexpr int kFolders = 3;
    static constexpr int kCount = 1200;
    TempDir dir_;
};

// One append for many undone changes, in a rollback as in a recovery; before
// this each change had an append and a flush of its own.
TEST_F(GroupedNotes, ManyUndoneChangesAreNotedInAFewAppends) {
    for (const bool rollBack : {true, false}) {
        SCOPED_TRACE(rollBack ? "rollback" : "recovery");
        const test::Snapshot before = test::TakeSnapshot(dir_.path());
        {
            RunChanges changes;
            ASSERT_TRUE(changes.Begin(dir_.path()));
            WriteTextures(changes);
            test::fault::Reset();
            LogCapture log;
            if (rollBack) {
                EXPECT_TRUE(changes.RollBack());
            }
        }
        if (!rollBack) {
            LogCapture log;
            ASSERT_TRUE(RecoverInterruptedRun(dir_.path()));
            EXPECT_EQ(test::Narrow(log.text()),
                      "Undid an interrupted run: " + std::to_string(kCount + kFolders + 1) + " change(s) reverted\n");
        }
        // 1204 notes, in groups of at most 1024, and in a recovery the
        // opening of the journal again.
        EXPECT_LE(JournalOperations(), 4);
        EXPECT_GE(JournalOperations(), 2);
        EXPECT_EQ(test::DiffSnapshots(before, test::TakeSnapshot(dir_.path())), "");
        EXPECT_FALSE(Inspect(dir_.path()));
    }
}

// A recovery cut short at any of its appends leaves a journal from which the
// next run finishes the undoing, however many notes the group held.
TEST_F(GroupedNotes, ARecoveryCutShortAtAnyGroupOfNotesIsFinishedByTheNextRun) {
    const test::Snapshot before = test::TakeSnapshot(dir_.path());
    for (long n = 1;; ++n) {
        SCOPED_TRACE("failing the journal's operation " + std::to_string(n));
        {
            RunChanges changes;
            ASSERT_TRUE(changes.Begin(dir_.path()));
            WriteTextures(changes);
        }
        test::fault::Reset();
        test::fault::FailNthOn(Journal(), n);
        bool done = false;
        {
            LogCapture log;
            done = RecoverInterruptedRun(dir_.path());
        }
        test::fault::Reset();
        if (!done) {
            ASSERT_TRUE(Inspect(dir_.path()));
            LogCapture log;
            ASSERT_TRUE(RecoverInterruptedRun(dir_.path()));
        }
        EXPECT_EQ(test::DiffSnapshots(before, test::TakeSnapshot(dir_.path())), "");
        ASSERT_FALSE(Inspect(dir_.path()));
        if (done) break;
        ASSERT_LT(n, 20);
    }
}

// The run moved the older backup aside and made a new backup under its name
// (no digest noted, as an older journal has none). Undone newest first, the
// new backup goes and then the older one moves back; were both noted in one
// group and the undo cut short before it, the next run would take the older
// backup back under its name for the new one and delete it.
TEST_F(GroupedNotes, AnOlderBackupMovedBackIsNeverTakenForTheNewOne) {
    const std::wstring backup = dir_ / (test::Narrow(OptionsIniName) + test::Narrow(BackupSuffix));
    const std::wstring older = backup + L"-1";
    for (long n = 1;; ++n) {
        SCOPED_TRACE("failing the journal's operation " + std::to_string(n));
        test::WriteText(backup, "the older backup");
        {
            RunJournal journal;
            ASSERT_TRUE(journal.Begin(dir_.path()));
            ASSERT_TRUE(journal.NoteMove(backup, older));
            ASSERT_TRUE(platform::MoveFileTo(backup, older, false));
            ASSERT_TRUE(journal.NoteNew(backup));
            test::WriteText(backup, "the new backup");
            journal.Abandon();
        }
        test::fault::Reset();
        test::fault::FailNthOn(Journal(), n);
        bool done = false;
        {
            LogCapture log;
            done = RecoverInterruptedRun(dir_.path());
        }
        test::fault::Reset();
        if (!done) {
            LogCapture log;
            ASSERT_TRUE(RecoverInterruptedRun(dir_.path()));
        }
        EXPECT_EQ(test::ReadText(backup), "the older backup");
        EXPECT_FALSE(test::Exists(older));
        ASSERT_FALSE(Inspect(dir_.path()));
        if (done) break;
        ASSERT_LT(n, 10);
    }
}

}  // namespace
}  // namespace vt4
