// The install run's journal on disk: what a damaged or cut-off journal reads
// as, and undoing a run from it, also when the undoing itself is cut short.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "core/digest.h"
#include "core/game_folder.h"
#include "core/payload.h"
#include "core/paths.h"
#include "core/run_journal.h"
#include "core/types.h"
#include "install/install_run.h"
#include "platform/directories.h"
#include "platform/new_files.h"
#include "platform/whole_files.h"
#include "tests/support/fault_table.h"
#include "run/interrupted_run.h"
#include "run/recovery.h"
#include "run/run_changes.h"
#include "tests/support/test_support.h"
#include "uninstall/uninstall_run.h"
#include "core/text.h"
#include "platform/display_path.h"

namespace vt4 {
namespace {

using test::LogCapture;
using test::TempDir;

const char kHeader[] = "vt4patch journal 1\n";

// One entry line as the journal writes it.
std::string Line(const std::string& body) {
    std::string digest;
    Sha256Bytes(body.data(), body.size(), digest);
    return body + "\t" + digest.substr(0, 16) + "\n";
}

JournalRead Parse(const std::string& text, JournalContents& contents) {
    return ParseRunJournal(text, {"wine-registry"}, contents);
}

TEST(RunJournalRead, WhatAJournalReadsAs) {
    const std::string header = kHeader;
    const std::string newA = Line("new\ta.txt");
    struct Case {
        const char* what;
        std::string text;
        JournalRead result;
        std::size_t pending;
        bool committed;
    };
    const Case cases[] = {
        {"empty: cut off before its first line", "", JournalRead::Read, 0, false},
        {"half a first line", header.substr(0, 7), JournalRead::Read, 0, false},
        {"another file", "vt4patch journal 2\n" + newA, JournalRead::Damaged, 0, false},
        {"one entry", header + newA, JournalRead::Read, 1, false},
        {"a last line cut off", header + newA + newA.substr(0, 9), JournalRead::Read, 1, false},
        {"a cut line before others", header + newA.substr(0, 9) + "\n" + newA, JournalRead::Damaged, 0, false},
        {"a changed byte", header + "new\tb.txt" + newA.substr(9), JournalRead::Damaged, 0, false},
        {"an unknown kind", header + Line("erase\ta.txt"), JournalRead::Damaged, 0, false},
        {"a higher layer's kind", header + Line("wine-registry\t\tddraw=1:00"), JournalRead::Read, 1, false},
        {"a field missing", header + Line("keep\ta.txt"), JournalRead::Damaged, 0, false},
        {"a path out of the folder", header + Line("new\t..\\VT4Hire.exe"), JournalRead::Damaged, 0, false},
        {"an absolute path", header + Line("new\t/etc/passwd"), JournalRead::Damaged, 0, false},
        {"a drive", header + Line("new\tC:\\x"), JournalRead::Damaged, 0, false},
        {"an entry undone", header + newA + Line("folder\td") + Line("undone"), JournalRead::Read, 1, false},
        {"undone with nothing to undo", header + Line("undone"), JournalRead::Damaged, 0, false},
        {"committed", header + newA + Line("commit"), JournalRead::Read, 1, true},
        {"a new file with its digest", header + Line("new\ta.txt\t" + std::string(64, 'c')), JournalRead::Read, 1,
         false},
        {"a digest that is none", header + Line("new\ta.txt\tC0FFEE"), JournalRead::Damaged, 0, false},
        {"a folder with a digest", header + Line("folder\td\t" + std::string(64, 'c')), JournalRead::Damaged, 0, false},
        {"an entry undone by its number", header + newA + Line("folder\td") + Line("undone\t0"), JournalRead::Read, 1,
         false},
        {"an entry undone twice", header + newA + Line("undone\t0") + Line("undone\t0"), JournalRead::Damaged, 0,
         false},
        {"an undone number of no entry", header + newA + Line("undone\t7"), JournalRead::Damaged, 0, false},
        {"an entry after the commit", header + Line("commit") + newA, JournalRead::Damaged, 0, false},
        {"the last undone by its number, then one without",
         header + newA + Line("folder\td") + Line("undone\t1") + Line("undone"), JournalRead::Read, 0, false},
        {"one without after all are undone", header + newA + Line("undone\t0") + Line("undone"), JournalRead::Damaged,
         0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        JournalContents contents;
        ASSERT_EQ(Parse(c.text, contents), c.result);
        if (c.result != JournalRead::Read) continue;
        EXPECT_EQ(contents.pending.size(), c.pending);
        EXPECT_EQ(contents.committed, c.committed);
        EXPECT_LE(contents.validBytes, c.text.size());
    }
}

// A journal of many changes, much of it undone by a rollback cut short:
// what is left are the changes never undone, in their order.
TEST(RunJournalRead, ManyChangesUndoneLeaveTheRestInOrder) {
    constexpr std::size_t kChanges = 30000;
    std::string text = kHeader;
    for (std::size_t i = 0; i < kChanges; ++i) text += Line("new\tt" + std::to_string(i) + ".dds");
    // Every third change from the newest by its number, then the newest
    // third of the rest without one.
    for (std::size_t i = kChanges; i-- > 0;)
        if (i % 3 == 0) text += Line("undone\t" + std::to_string(i));
    const std::size_t withoutNumber = kChanges / 3;
    for (std::size_t i = 0; i < withoutNumber; ++i) text += Line("undone");
    JournalContents contents;
    ASSERT_EQ(Parse(text, contents), JournalRead::Read);
    std::vector<std::size_t> left;
    for (std::size_t i = 0; i < kChanges; ++i)
        if (i % 3 != 0) left.push_back(i);
    left.resize(left.size() - withoutNumber);
    ASSERT_EQ(contents.pending.size(), left.size());
    for (std::size_t i = 0; i < left.size(); ++i) {
        ASSERT_EQ(contents.pending[i].index, left[i]) << i;
        ASSERT_EQ(contents.pending[i].fields.at(0), "t" + std::to_string(left[i]) + ".dds");
    }
}

// A run's changes of every kind, noted and made as a run makes them, then
// left as a killed run leaves them.
class InterruptedRun : public testing::Test {
protected:
    void SetUp() override {
        test::fault::Reset();
        test::WriteText(dir_ / "options.ini", "[graphics options]\r\nwidth=640\r\n");
        test::WriteText(dir_ / "Assets/Binaries/imagehlp.dll", "the game's library");
        test::WriteText(dir_ / "stale.txt", "kept by the user");
        before_ = test::TakeSnapshot(dir_.path());
    }
    void TearDown() override { test::fault::Reset(); }

    std::wstring At(const char* name) const { return dir_ / name; }

    // Five changes; vt4hook.ini is noted but never made, as when the run is
    // killed between the note and the change.
    void MakeChanges() {
        RunJournal journal;
        ASSERT_TRUE(journal.Begin(dir_.path()));
        ASSERT_TRUE(journal.NoteNew(At("dinput.dll")));
        test::WriteText(At("dinput.dll"), "proxy");
        ASSERT_TRUE(journal.NoteChange(At("options.ini")));
        test::WriteText(At("options.ini"), "[graphics options]\r\nwidth=1024\r\n");
        ASSERT_TRUE(journal.NoteFolder(At("vt4patch-hd")));
        ASSERT_TRUE(platform::MakeDirectory(At("vt4patch-hd")));
        ASSERT_TRUE(journal.NoteNew(At("vt4patch-hd/intro.mp4")));
        test::WriteText(At("vt4patch-hd/intro.mp4"), "movie");
        ASSERT_TRUE(
            journal.NoteMove(At("Assets/Binaries/imagehlp.dll"), At("Assets/Binaries/imagehlp.dll.vt4patch-disabled")));
        ASSERT_TRUE(platform::MoveFileTo(At("Assets/Binaries/imagehlp.dll"),
                                         At("Assets/Binaries/imagehlp.dll.vt4patch-disabled"), false));
        ASSERT_TRUE(journal.NoteNew(At("vt4hook.ini")));
        journal.Abandon();
        ASSERT_TRUE(Inspect(dir_.path()));
    }

    TempDir dir_;
    test::Snapshot before_;
};

TEST_F(InterruptedRun, IsUndoneWithOneLine) {
    MakeChanges();
    LogCapture log;
    ASSERT_TRUE(RecoverInterruptedRun(dir_.path()));
    EXPECT_EQ(test::DiffSnapshots(before_, test::TakeSnapshot(dir_.path())), "");
    EXPECT_EQ(test::Narrow(log.text()), "Undid an interrupted run: 5 change(s) reverted\n");
    EXPECT_FALSE(Inspect(dir_.path()));
}

TEST_F(InterruptedRun, UndoingCutShortAtAnyStepIsFinishedByTheNextRun) {
    MakeChanges();
    const test::Bytes journal = test::ReadBytes(At("vt4patch-journal.txt"));
    for (long n = 1;; ++n) {
        SCOPED_TRACE("failing operation " + std::to_string(n) + " of the undoing");
        test::fault::Reset();
        test::fault::FailNth(n);
        bool done = false;
        {
            LogCapture log;
            done = RecoverInterruptedRun(dir_.path());
            if (!done) {
                EXPECT_NE(test::Narrow(log.text()).find("error: could not undo the interrupted run noted in "),
                          std::string::npos);
                EXPECT_TRUE(Inspect(dir_.path()));
            }
        }
        test::fault::Reset();
        if (!done) {
            LogCapture quiet;
            ASSERT_TRUE(RecoverInterruptedRun(dir_.path()));
        }
        EXPECT_EQ(test::DiffSnapshots(before_, test::TakeSnapshot(dir_.path())), "");
        if (done) break;
        // The same interrupted run again, for the next point.
        MakeChanges();
        ASSERT_EQ(test::ReadBytes(At("vt4patch-journal.txt")), journal);
    }
}

TEST_F(InterruptedRun, ACommittedRunOnlyHasItsSetAsideFilesDeleted) {
    RunJournal journal;
    ASSERT_TRUE(journal.Begin(dir_.path()));
    ASSERT_TRUE(platform::MakeDirectory(At("vt4patch-hd-textures")));
    test::WriteText(At("vt4patch-hd-textures/a.dds"), "older bundle");
    ASSERT_TRUE(
        journal.NoteAside(At("vt4patch-hd-textures/a.dds"), At("vt4patch-hd-textures/a.dds.vt4patch-replaced")));
    ASSERT_TRUE(platform::MoveFileTo(At("vt4patch-hd-textures/a.dds"),
                                     At("vt4patch-hd-textures/a.dds.vt4patch-replaced"), false));
    ASSERT_TRUE(journal.Commit());
    journal.Abandon();

    LogCapture log;
    ASSERT_TRUE(RecoverInterruptedRun(dir_.path()));
    EXPECT_EQ(test::Narrow(log.text()), "Finished the clean-up of an interrupted run that had completed\n");
    EXPECT_EQ(test::DiffSnapshots(before_, test::TakeSnapshot(dir_.path())), "");
}

// What the user did after the run was cut short stays: the journal undoes a
// file only while it is the one the run wrote, and only a name the patch
// writes.
class KilledInstall : public testing::Test {
protected:
    void SetUp() override {
        test::fault::Reset();
        test::MakeSampleGame(dir_.path());
        test::WriteText(dir_ / "Saves/campaign1.sav", "the player's campaign");
    }

    // An install cut short once it had written dinput.dll, as the run reports
    // and writes it.
    void KillAfterDinput() {
        std::vector<unsigned char> dinput;
        std::string digest;
        ASSERT_TRUE(LoadPayload(PayloadDinput, dinput));
        ASSERT_TRUE(Sha256Bytes(dinput.data(), dinput.size(), digest));
        RunChanges changes;
        ASSERT_TRUE(changes.Begin(dir_.path()));
        ASSERT_TRUE(changes.Replaced(dir_ / "dinput.dll", digest));
        // Replaced unnoted: the journal's own note above is the one a
        // recovery finds.
        GameFolder folder;
        ASSERT_TRUE(folder.Open(dir_.path(), nullptr));
        ASSERT_TRUE(folder.Replace(L"dinput.dll", dinput.data(), dinput.size()));
    }

    std::string Recover() {
        LogCapture log;
        EXPECT_TRUE(RecoverInterruptedRun(dir_.path()));
        EXPECT_FALSE(Inspect(dir_.path()));
        return test::Narrow(log.text());
    }

    TempDir dir_;
};

TEST_F(KilledInstall, ItsOwnDllIsUndone) {
    const test::Snapshot before = test::TakeSnapshot(dir_.path());
    KillAfterDinput();
    EXPECT_EQ(Recover(), "Undid an interrupted run: 1 change(s) reverted\n");
    EXPECT_EQ(test::DiffSnapshots(before, test::TakeSnapshot(dir_.path())), "");
}

TEST_F(KilledInstall, ADllTheUserPutThereAfterwardsStaysWithAWarning) {
    KillAfterDinput();
    test::WriteText(dir_ / "dinput.dll", "another mod's dinput.dll");
    EXPECT_EQ(Recover(), "warning: " + test::Narrow(platform::DisplayPath(JoinPath(dir_.path(), L"dinput.dll"))) +
                             " was changed after the setup run wrote it; it was left as it is\n"
                             "Undid an interrupted run: 0 change(s) reverted\n");
    EXPECT_EQ(test::ReadText(dir_ / "dinput.dll"), "another mod's dinput.dll");
    // The next install finds it as the user's file, and backs it up.
    LogCapture log;
    EXPECT_EQ(RunInstall(dir_.path(), test::WithMovies(false), test::Unasked()), RunResult::Success);
    EXPECT_EQ(test::ReadText(dir_ / "dinput.dll.vt4patch-backup"), "another mod's dinput.dll");
}

TEST_F(KilledInstall, AJournalNamingWhatThePatchNeverWritesChangesNothingThere) {
    const std::string save = test::Narrow(JoinPath(dir_.path(), L"Saves/campaign1.sav"));
    const std::string backup = test::Narrow(JoinPath(dir_.path(), L"dinput.dll.vt4patch-backup"));
    const struct {
        const char* entry;
        std::string warning;
    } cases[] = {
        {"new\tSaves/campaign1.sav", save},
        {"new\tVT4Hire.exe", test::Narrow(JoinPath(dir_.path(), L"VT4Hire.exe"))},
        {"folder\tSaves", test::Narrow(JoinPath(dir_.path(), L"Saves"))},
        {"keep\tSaves/campaign1.sav\tvt4patch-journal-undo-1", save},
        {"keep\toptions.ini\tSaves/campaign1.sav", save},
        {"move\tSaves/old.sav\tSaves/campaign1.sav", test::Narrow(JoinPath(dir_.path(), L"Saves/old.sav"))},
        {"aside\tvt4patch-hd-textures/a.dds\tSaves/campaign1.sav", save},
        // The player's backup is never taken for a file the run moved or wrote.
        {"aside\tvt4patch-hd-textures/a.dds\tdinput.dll.vt4patch-backup", backup},
        {"move\tvt4patch-hd-textures/a.dds\tdinput.dll.vt4patch-backup", backup},
        {"keep\tdinput.dll.vt4patch-backup\tvt4patch-journal-undo-1", backup},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        test::WriteText(dir_ / "vt4patch-journal-undo-1", "an undo copy");
        test::WriteText(dir_ / "dinput.dll.vt4patch-backup", "the player's own dinput.dll");
        test::WriteText(dir_ / "vt4patch-journal.txt", std::string(kHeader) + Line(c.entry));
        const test::Snapshot before = test::TakeSnapshot(dir_.path());
        EXPECT_EQ(Recover(), "warning: " + test::Narrow(platform::DisplayPath(vt4::Utf8ToWide(c.warning))) +
                                 " is not a file the patch writes; it was left as it is\n"
                                 "Undid an interrupted run: 0 change(s) reverted\n");
        test::Snapshot expected = before;
        expected.erase("vt4patch-journal.txt");
        expected.erase("vt4patch-journal-undo-1");
        EXPECT_EQ(test::DiffSnapshots(expected, test::TakeSnapshot(dir_.path())), "");
    }
    EXPECT_EQ(test::ReadText(dir_ / "Saves/campaign1.sav"), "the player's campaign");
}

// A committed run's set-aside files go; a backup named as one stays.
TEST_F(KilledInstall, ACommittedJournalNeverDropsABackupAsASetAsideFile) {
    test::WriteText(dir_ / "dinput.dll.vt4patch-backup", "the player's own dinput.dll");
    test::WriteText(
        dir_ / "vt4patch-journal.txt",
        std::string(kHeader) + Line("aside\tvt4patch-hd-textures/a.dds\tdinput.dll.vt4patch-backup") + Line("commit"));
    EXPECT_EQ(Recover(),
              "warning: " + test::Narrow(platform::DisplayPath(JoinPath(dir_.path(), L"dinput.dll.vt4patch-backup"))) +
                  " is not a file the patch writes; it was left as it is\n"
                  "Finished the clean-up of an interrupted run that had completed\n");
    EXPECT_EQ(test::ReadText(dir_ / "dinput.dll.vt4patch-backup"), "the player's own dinput.dll");
}

// A journal a run wrote before its entries had digests still undoes, by the
// file's name.
TEST_F(KilledInstall, AnOlderJournalWithoutDigestsStillUndoes) {
    test::WriteText(dir_ / "dinput.dll", "proxy");
    test::WriteText(dir_ / "vt4patch-journal.txt",
                    std::string(kHeader) + Line("new\tdinput.dll") + Line("new\tvt4hook.ini") + Line("undone"));
    EXPECT_EQ(Recover(), "Undid an interrupted run: 1 change(s) reverted\n");
    EXPECT_FALSE(test::Exists(dir_ / "dinput.dll"));
}

// A journal that cannot be trusted stops every run before it changes
// anything, and stays for the user.
// What undoes a replaced file: nothing more when this run made the file, the
// backup this run made of it, else an undo copy of its bytes. Only a new
// file of exactly that name counts, with or without a digest.
TEST(RunJournalNotes, AReplacedFileIsUndoneByWhatTheRunNotedBefore) {
    const std::string digest(64, 'a');
    const struct {
        const char* name;
        std::vector<std::pair<const char*, std::string>> newFiles;  // noted first, with their digests
        const char* keptFrom;                                       // the keep entry's source; null: no keep entry
    } cases[] = {
        {"made by this run", {{"a.dll", ""}}, nullptr},
        {"made by this run, with a digest", {{"a.dll", digest}}, nullptr},
        {"its backup made by this run", {{"a.dll.vt4patch-backup", ""}}, "a.dll.vt4patch-backup"},
        {"its backup made by this run, with a digest", {{"a.dll.vt4patch-backup", digest}}, "a.dll.vt4patch-backup"},
        {"only longer names made", {{"a.dll.txt", ""}, {"sub/a.dll", ""}, {"xa.dll", ""}}, "vt4patch-journal-undo-"},
        {"only names that start the same made",
         {{"a.dl", ""}, {"a.dll.vt4patch-backup-2", digest}, {"a.dll.vt4patch-backupx", ""}},
         "vt4patch-journal-undo-"},
        {"nothing made", {}, "vt4patch-journal-undo-"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        RunJournal journal;
        ASSERT_TRUE(journal.Begin(dir.path()));
        for (const auto& [name, fileDigest] : c.newFiles) ASSERT_TRUE(journal.NoteNew(dir / name, fileDigest));
        ASSERT_TRUE(journal.NoteReplace(dir / "a.dll", {'x'}));
        const std::vector<JournalEntry> entries = journal.Entries();
        ASSERT_EQ(entries.size(), c.newFiles.size() + (c.keptFrom ? 1 : 0));
        for (std::size_t i = 0; i < entries.size(); ++i) EXPECT_EQ(entries[i].index, i);
        if (c.keptFrom) {
            const JournalEntry& keep = entries.back();
            EXPECT_EQ(keep.kind, journal_kind::Keep);
            ASSERT_EQ(keep.fields.size(), 2u);
            EXPECT_EQ(keep.fields[0], "a.dll");
            EXPECT_EQ(keep.fields[1].compare(0, std::strlen(c.keptFrom), c.keptFrom), 0) << keep.fields[1];
        }
        EXPECT_EQ(journal.Entries(journal_kind::Keep).size(), c.keptFrom ? 1u : 0u);
        journal.Discard();
    }
}

// More than a megabyte of entries: every one comes back in order with its
// index, and a file made late in the run is still found as this run's.
TEST(RunJournalNotes, ManyLongEntriesComeBackInOrder) {
    TempDir dir;
    RunJournal journal;
    ASSERT_TRUE(journal.Begin(dir.path()));
    const std::string folder(800, 'd');
    const auto name = [&](int i) { return folder + "/f" + std::to_string(i) + ".dds"; };
    const int count = 1500;
    for (int i = 0; i < count; ++i) ASSERT_TRUE(journal.NoteNew(dir / name(i)));
    ASSERT_TRUE(journal.NoteFolder(dir / "late"));
    ASSERT_TRUE(journal.NoteReplace(dir / name(count - 1), {'x'}));
    const std::vector<JournalEntry> entries = journal.Entries();
    ASSERT_EQ(entries.size(), static_cast<std::size_t>(count) + 1);
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(entries[i].kind, journal_kind::New);
        // As the journal spells it: the system's separators.
        const std::string relative = test::Narrow((dir / name(i)).substr(dir.path().size() + 1));
        EXPECT_EQ(entries[i].fields, std::vector<std::string>{relative});
        EXPECT_EQ(entries[i].index, static_cast<std::size_t>(i));
    }
    EXPECT_EQ(entries.back().kind, journal_kind::Folder);
    const std::vector<JournalEntry> folders = journal.Entries(journal_kind::Folder);
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_EQ(folders[0].index, static_cast<std::size_t>(count));
    journal.Discard();
}

// The entries a run reads back come from its file alone, a block at a time:
// far more than a block of them, lines running across the blocks' ends.
class JournalReadBack : public testing::Test {
protected:
    void SetUp() override { test::fault::Reset(); }
    void TearDown() override { test::fault::Reset(); }

    // The texture file `i`, a long name in the texture folder.
    std::wstring Texture(int i) const {
        return dir_ / ("vt4patch-hd-textures/" + std::string(150, 's') + std::to_string(i) + ".dds");
    }

    // `count` texture files noted and written, as the texture step does.
    void WriteTextures(RunChanges& changes, int count) {
        ASSERT_TRUE(changes.NewFolder(dir_ / "vt4patch-hd-textures"));
        for (int i = 0; i < count; ++i) {
            ASSERT_TRUE(changes.NewFile(Texture(i)));
            test::WriteText(Texture(i), "texture " + std::to_string(i));
        }
    }

    static constexpr int kCount = 400;  // about 80 KB of entries, more than a block
    TempDir dir_;
};

TEST_F(JournalReadBack, ARollBackUndoesEveryEntryOfALongJournal) {
    test::WriteText(dir_ / "options.ini", "[graphics options]\r\nwidth=640\r\n");
    const test::Snapshot before = test::TakeSnapshot(dir_.path());
    RunChanges changes;
    ASSERT_TRUE(changes.Begin(dir_.path()));
    ASSERT_TRUE(changes.Replaced(dir_ / "options.ini"));
    test::WriteText(dir_ / "options.ini", "[graphics options]\r\nwidth=1024\r\n");
    WriteTextures(changes, kCount);
    ASSERT_EQ(changes.Entries().size(), static_cast<std::size_t>(kCount) + 2);
    LogCapture log;
    EXPECT_TRUE(changes.RollBack());
    EXPECT_EQ(test::Narrow(log.text()), "Rolling back...\nRollback complete. Backups were not deleted.\n");
    EXPECT_EQ(test::DiffSnapshots(before, test::TakeSnapshot(dir_.path())), "");
    EXPECT_FALSE(Inspect(dir_.path()));
}

// A journal that cannot be read back when the run rolls back undoes nothing
// then: it stays, and the next run undoes it all.
TEST_F(JournalReadBack, AJournalThatCannotBeReadAtTheRollBackIsLeftForTheNextRun) {
    const test::Snapshot before = test::TakeSnapshot(dir_.path());
    RunChanges changes;
    ASSERT_TRUE(changes.Begin(dir_.path()));
    WriteTextures(changes, kCount);
    const test::Snapshot written = test::TakeSnapshot(dir_.path());
    test::fault::FailOpenOf(RunJournalName);
    {
        LogCapture log;
        EXPECT_FALSE(changes.RollBack());
        const std::string text = test::Narrow(log.text());
        EXPECT_NE(text.find("Rollback incomplete"), std::string::npos) << text;
        EXPECT_NE(text.find(test::Narrow(JoinPath(dir_.path(), RunJournalName))), std::string::npos) << text;
    }
    test::fault::Reset();
    EXPECT_EQ(test::DiffSnapshots(written, test::TakeSnapshot(dir_.path())), "");
    ASSERT_TRUE(Inspect(dir_.path()));
    LogCapture log;
    ASSERT_TRUE(RecoverInterruptedRun(dir_.path()));
    EXPECT_EQ(test::Narrow(log.text()),
              "Undid an interrupted run: " + std::to_string(kCount + 1) + " change(s) reverted\n");
    EXPECT_EQ(test::DiffSnapshots(before, test::TakeSnapshot(dir_.path())), "");
}

// An update sets aside every older texture file: each goes once the run
// has succeeded, read back one at a time; when the journal cannot be read
// then, it stays and the next run finishes the clean-up.
TEST_F(JournalReadBack, TheFilesSetAsideGoAfterASuccessfulRun) {
    for (const bool readable : {true, false}) {
        SCOPED_TRACE(readable ? "journal readable" : "journal unreadable");
        test::fault::Reset();
        RunChanges changes;
        ASSERT_TRUE(changes.Begin(dir_.path()));
        for (int i = 0; i < kCount; ++i) {
            test::WriteText(Texture(i), "older " + std::to_string(i));
            ASSERT_TRUE(changes.SetAside(Texture(i), Texture(i) + TextureAsideSuffix));
            ASSERT_TRUE(platform::MoveFileTo(Texture(i), Texture(i) + TextureAsideSuffix, false));
            test::WriteText(Texture(i), "newer " + std::to_string(i));
        }
        const std::vector<JournalEntry> entries = changes.Entries();
        ASSERT_EQ(std::count_if(entries.begin(), entries.end(),
                                [](const JournalEntry& e) { return e.kind == journal_kind::Aside; }),
                  kCount);
        ASSERT_TRUE(changes.Commit());
        const test::Snapshot written = test::TakeSnapshot(dir_.path());
        if (!readable) test::fault::FailOpenOf(RunJournalName);
        {
            LogCapture log;
            changes.Finish();
            EXPECT_EQ(
                test::Narrow(log.text()).find("the next run removes the files this run set aside") != std::string::npos,
                !readable);
        }
        test::fault::Reset();
        EXPECT_EQ(static_cast<bool>(Inspect(dir_.path())), !readable);
        if (!readable) {
            EXPECT_EQ(test::DiffSnapshots(written, test::TakeSnapshot(dir_.path())), "");
            LogCapture log;
            ASSERT_TRUE(RecoverInterruptedRun(dir_.path()));
            EXPECT_EQ(test::Narrow(log.text()), "Finished the clean-up of an interrupted run that had completed\n");
        }
        for (int i = 0; i < kCount; ++i) {
            EXPECT_FALSE(test::Exists(Texture(i) + TextureAsideSuffix)) << i;
            EXPECT_EQ(test::ReadText(Texture(i)), "newer " + std::to_string(i));
        }
    }
}

// After a successful update the files set aside go, and of their folders
// only those that can be empty are tried: a folder the run wrote a new file
// in (and every folder above it) holds it still and is never tried, while a
// folder whose files were only dropped goes, with the folders above it that
// it leaves empty; one holding a file of the user's stays.
TEST_F(JournalReadBack, AfterASuccessfulRunOnlyTheFoldersThatCanBeEmptyAreTried) {
    const std::wstring textures = L"vt4patch-hd-textures";
    const auto at = [&](const std::string& relative) { return dir_ / ("vt4patch-hd-textures/" + relative); };
    for (const char* name : {"kept/a.dds", "dropped/b.dds", "deep/er/c.dds", "users/d.dds"})
        test::WriteText(at(name), "older");
    test::WriteText(at("users/mine.txt"), "the user's");
    RunChanges changes;
    ASSERT_TRUE(changes.Begin(dir_.path()));
    {
        GameFolder folder;
        ASSERT_TRUE(folder.Open(dir_.path(), &changes));
        std::vector<FolderChange> each;
        folder.SetAsideAll({textures + L"\\kept\\a.dds", textures + L"\\dropped\\b.dds",
                            textures + L"\\deep\\er\\c.dds", textures + L"\\users\\d.dds"},
                           TextureAsideSuffix, each);
        for (const FolderChange& change : each) ASSERT_TRUE(change) << test::Narrow(change.Text());
        platform::NewFile file;
        ASSERT_TRUE(folder.CreateNew(textures + L"\\kept\\a.dds", file));
        ASSERT_TRUE(file.Write("newer", 5) && file.FlushAndClose());
        ASSERT_TRUE(folder.Commit());
    }
    test::fault::Reset();
    changes.Finish();
    EXPECT_FALSE(Inspect(dir_.path()));
    EXPECT_EQ(test::ReadText(at("kept/a.dds")), "newer");
    EXPECT_FALSE(test::Exists(at("kept/a.dds") + TextureAsideSuffix));
    EXPECT_FALSE(test::Exists(at("dropped")));
    EXPECT_FALSE(test::Exists(at("deep")));
    EXPECT_EQ(test::ReadText(at("users/mine.txt")), "the user's");
    EXPECT_FALSE(test::Exists(at("users/d.dds") + TextureAsideSuffix));
    // Tried: the emptied folders and the one of the user's file; never the
    // folder of the new file nor the texture folder above it.
    std::vector<std::string> tried;
    for (const auto& [path, count] : test::fault::Operations()) {
        std::string folder = test::Narrow(path);
        std::replace(folder.begin(), folder.end(), '\\', '/');
        const std::size_t start = folder.find("vt4patch-hd-textures");
        if (start == std::string::npos || folder.find(".dds") != std::string::npos) continue;
        tried.push_back(folder.substr(start) + " " + std::to_string(count));
    }
    std::sort(tried.begin(), tried.end());
    EXPECT_EQ(tried, (std::vector<std::string>{"vt4patch-hd-textures/deep 1", "vt4patch-hd-textures/deep/er 1",
                                               "vt4patch-hd-textures/dropped 1", "vt4patch-hd-textures/users 1"}));
}

// A file set aside that cannot be deleted once the run has succeeded (held
// open by another program) is named, and the committed journal stays: the
// next run finishes the clean-up, or, while the file still cannot go, says
// so and changes nothing.
TEST_F(JournalReadBack, ASetAsideFileThatCannotBeDeletedKeepsTheJournalForTheNextRun) {
    const std::wstring movie = dir_ / "vt4patch-hd/intro.mp4";
    const std::wstring aside = movie + TextureAsideSuffix;
    test::WriteText(movie, "a movie");
    {
        RunChanges changes;
        ASSERT_TRUE(changes.Begin(dir_.path()));
        ASSERT_TRUE(changes.SetAside(movie, aside));
        ASSERT_TRUE(platform::MoveFileTo(movie, aside, false));
        ASSERT_TRUE(changes.EmptiedFolder(dir_ / "vt4patch-hd"));
        ASSERT_TRUE(changes.Commit());
        test::fault::FailPath(L"intro.mp4.vt4patch-replaced");
        LogCapture log;
        changes.Finish();
        const std::wstring aside = JoinPath(JoinPath(dir_.path(), L"vt4patch-hd"), L"intro.mp4.vt4patch-replaced");
        EXPECT_NE(
            test::Narrow(log.text()).find("warning: could not remove " + test::Narrow(platform::DisplayPath(aside))),
            std::string::npos)
            << test::Narrow(log.text());
    }
    EXPECT_TRUE(Inspect(dir_.path()));
    EXPECT_TRUE(test::Exists(aside));
    {
        LogCapture log;
        EXPECT_FALSE(RecoverInterruptedRun(dir_.path()));
        EXPECT_NE(test::Narrow(log.text())
                      .find("error: could not finish the clean-up of an interrupted run that "
                            "had completed"),
                  std::string::npos)
            << test::Narrow(log.text());
    }
    test::fault::Reset();
    LogCapture log;
    ASSERT_TRUE(RecoverInterruptedRun(dir_.path()));
    EXPECT_EQ(test::Narrow(log.text()), "Finished the clean-up of an interrupted run that had completed\n");
    EXPECT_FALSE(test::Exists(aside));
    // The folder the run noted goes with its last file.
    EXPECT_FALSE(test::Exists(dir_ / "vt4patch-hd"));
    EXPECT_FALSE(Inspect(dir_.path()));
}

// An append that breaks off half way is cut off again, so that the entries
// noted after it (by the other decoders) read back, and the rollback undoes
// them too.
TEST_F(JournalReadBack, AnAppendThatBrokeOffIsCutOffForTheEntriesAfterIt) {
    const test::Snapshot before = test::TakeSnapshot(dir_.path());
    RunChanges changes;
    ASSERT_TRUE(changes.Begin(dir_.path()));
    WriteTextures(changes, 10);
    test::fault::FailNthOn(JoinPath(dir_.path(), RunJournalName), 1);
    EXPECT_FALSE(changes.NewFile(Texture(10)));
    test::fault::Reset();
    ASSERT_TRUE(changes.NewFile(Texture(11)));
    test::WriteText(Texture(11), "texture 11");
    ASSERT_EQ(changes.Entries().size(), 12u);
    LogCapture log;
    EXPECT_TRUE(changes.RollBack());
    EXPECT_EQ(test::Narrow(log.text()), "Rolling back...\nRollback complete. Backups were not deleted.\n");
    EXPECT_EQ(test::DiffSnapshots(before, test::TakeSnapshot(dir_.path())), "");
}

// Whether this run made a file is read back from the journal: unless it can
// be read, the change is refused and nothing is kept for it.
TEST_F(JournalReadBack, AReplacedFileIsRefusedWhenTheJournalCannotBeRead) {
    test::WriteText(dir_ / "options.ini", "[graphics options]\r\n");
    RunJournal journal;
    ASSERT_TRUE(journal.Begin(dir_.path()));
    ASSERT_TRUE(journal.NoteNew(dir_ / "dinput.dll"));
    test::fault::FailOpenOf(RunJournalName);
    EXPECT_FALSE(journal.NoteReplace(dir_ / "options.ini", {'x'}));
    EXPECT_FALSE(journal.NoteReplace(dir_ / "dinput.dll", {'x'}));
    test::fault::Reset();
    EXPECT_FALSE(test::Exists(dir_ / "vt4patch-journal-undo-1"));
    ASSERT_EQ(journal.Entries().size(), 1u);
    // Readable again, the same notes are made as ever.
    EXPECT_TRUE(journal.NoteReplace(dir_ / "dinput.dll", {'x'}));
    EXPECT_TRUE(journal.NoteReplace(dir_ / "options.ini", {'x'}));
    const std::vector<JournalEntry> entries = journal.Entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].kind, journal_kind::Keep);
    EXPECT_EQ(entries[1].fields[0], "options.ini");
    journal.Discard();
}

TEST(DamagedJournal, StopsInstallAndUninstallAndIsKept) {
    TempDir dir;
    test::MakeSampleGame(dir.path());
    const std::string damaged = std::string(kHeader) + Line("new\tdinput.dll").substr(0, 12) + "X\n";
    test::WriteText(dir / "vt4patch-journal.txt", damaged);
    const test::Snapshot before = test::TakeSnapshot(dir.path());
    const std::string error =
        "error: " + test::Narrow(platform::DisplayPath(JoinPath(dir.path(), L"vt4patch-journal.txt"))) +
        ", the journal of an interrupted run, is damaged; it was kept and nothing was changed\n";
    for (const bool install : {true, false}) {
        SCOPED_TRACE(install ? "install" : "uninstall");
        LogCapture log;
        const RunResult result =
            install ? RunInstall(dir.path(), test::WithMovies(true), test::Unasked()) : RunUninstall(dir.path(), true);
        EXPECT_EQ(result, RunResult::Failed);
        EXPECT_NE(test::Narrow(log.text()).find(error), std::string::npos) << test::Narrow(log.text());
        EXPECT_EQ(test::DiffSnapshots(before, test::TakeSnapshot(dir.path())), "");
    }
}

TEST(DamagedJournal, OneThatCannotBeReadStopsTheRun) {
    TempDir dir;
    test::MakeSampleGame(dir.path());
    ASSERT_TRUE(platform::MakeDirectory(dir / "vt4patch-journal.txt"));
    LogCapture log;
    EXPECT_EQ(RunInstall(dir.path(), test::WithMovies(false), test::Unasked()), RunResult::Failed);
    EXPECT_NE(test::Narrow(log.text())
                  .find("error: could not read " +
                        test::Narrow(platform::DisplayPath(JoinPath(dir.path(), L"vt4patch-journal.txt"))) +
                        ", the journal of an interrupted run; it was kept and nothing was changed\n"),
              std::string::npos);
    EXPECT_TRUE(IsDirectory(dir / "vt4patch-journal.txt"));
}

// The run's own journal goes with it, whether it succeeds or rolls back.
TEST(RunJournalLife, GoesWithASuccessfulAndWithARolledBackRun) {
    TempDir dir;
    test::MakeSampleGame(dir.path());
    test::fault::Reset();
    test::fault::FailPath(L"ddraw.dll");
    {
        LogCapture log;
        EXPECT_EQ(RunInstall(dir.path(), test::WithMovies(true), test::Unasked()), RunResult::Failed);
    }
    test::fault::Reset();
    EXPECT_FALSE(Inspect(dir.path()));
    EXPECT_TRUE(test::ReadText(dir / "options.ini.vt4patch-backup").size() > 0);
    LogCapture log;
    EXPECT_EQ(RunInstall(dir.path(), test::WithMovies(true), test::Unasked()), RunResult::Success);
    EXPECT_FALSE(Inspect(dir.path()));
    EXPECT_EQ(test::Narrow(log.text()).find("interrupted"), std::string::npos);
}

}  // namespace
}  // namespace vt4
