// What a look at the game folder's journal says of a run cut short, for the
// recovery, status, the dry runs and the window alike, and that it changes
// nothing.
#include "run/interrupted_run.h"

#include <gtest/gtest.h>

#include <string>

#include "core/digest.h"
#include "core/file_names.h"
#include "core/paths.h"
#include "gamecfg/virtual_store.h"
#include "gamecfg/wine_overrides.h"
#include "platform/directories.h"
#include "platform/display_path.h"
#include "tests/support/test_support.h"

namespace vt4 {
namespace {

using State = RunCutShort::State;

// One entry line as the journal writes it.
std::string Line(const std::string& body) {
    // The check is the first 16 characters of the digest of the body alone, without the tab and
    // newline added after it. A body altered later under its old check therefore no longer
    // matches, which the "a changed byte" case uses.
    std::string digest;
    Sha256Bytes(body.data(), body.size(), digest);
    return body + "\t" + digest.substr(0, 16) + "\n";
}

// Each case puts one journal, or none, into a fresh sample game, looks at it, and holds the
// answer, its wording and the untouched folder against the table.
TEST(Inspect, WhatAJournalLeftInTheGameFolderSays) {
    const std::string header = "vt4patch journal 1\n";
    const std::string newDinput = Line("new\tdinput.dll");
    const std::string keepOptions = Line("keep\toptions.ini\tvt4patch-journal-undo-1");
    const std::string asideMovie = Line("aside\tvt4patch-hd\\intro.mp4\tvt4patch-hd\\intro.mp4.vt4patch-replaced");
    struct Case {
        const char* what;
        const char* journal;  // null: no journal; "/": a folder under its name
        std::string text;
        State state;
        // Entries not yet undone; 0 for a damaged or unreadable journal, even where sound lines
        // come before the bad one.
        std::size_t changes;
    };
    // An empty journal is still Pending, so zero changes doesn't mean no run was cut short.
    // Cutting keepOptions to 10 characters drops its newline and check: that tail isn't counted,
    // leaving 1, and isn't damage. The "undone" note gives an entry's number counted from 0, so 1
    // takes back the keep entry. "new\tdinput.dlX" is 14 characters long, as the true body is, so
    // substr(14) adds the old check to a changed body.
    const Case cases[] = {
        {"no journal", nullptr, "", State::None, 0},
        {"cut short before its first line", "", "", State::Pending, 0},
        {"cut short while it changed the folder", "", header + newDinput + keepOptions, State::Pending, 2},
        {"with a last line cut off", "", header + newDinput + keepOptions.substr(0, 10), State::Pending, 1},
        {"with a change already undone", "", header + newDinput + keepOptions + Line("undone\t1"), State::Pending, 1},
        {"with the entries of the steps that undo their own", "",
         header + Line(std::string(JournalWineRegistry) + "\t\tddraw=1:00") +
             Line(std::string(JournalVirtualStoreOptions) + "\tvt4patch-journal-undo-1"),
         State::Pending, 2},
        {"cut short after it had completed", "", header + newDinput + asideMovie + Line("commit"), State::CleanUpOnly,
         2},
        {"a folder in its place", "/", "", State::Unreadable, 0},
        {"a changed byte", "", header + "new\tdinput.dlX" + newDinput.substr(14), State::Damaged, 0},
        {"an unknown kind", "", header + Line("erase\tdinput.dll"), State::Damaged, 0},
        {"an entry after the commit", "", header + Line("commit") + newDinput, State::Damaged, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        test::MakeSampleGame(dir.path());
        // Spelled out here instead of using RunJournalName, so that the name on disk is tested
        // too.
        const std::wstring path = dir / "vt4patch-journal.txt";
        // The null test comes first because a std::string can't be made from a null pointer. A
        // folder under the journal's name exists but can't be read as a file.
        if (c.journal && std::string(c.journal) == "/") ASSERT_TRUE(platform::MakeDirectory(path));
        else if (c.journal) test::WriteText(path, c.text);
        // Taken once the journal is in place, so the journal itself is among what must stay
        // unchanged.
        const test::Snapshot before = test::TakeSnapshot(dir.path());

        const RunCutShort run = Inspect(dir.path());
        EXPECT_EQ(run.state, c.state);
        // True for a journal without entries as well: it depends on the state, not on the number
        // of changes.
        EXPECT_EQ(static_cast<bool>(run), c.state != State::None);
        EXPECT_EQ(run.Stops(), c.state == State::Unreadable || c.state == State::Damaged);
        EXPECT_EQ(run.changes, c.changes);
        EXPECT_EQ(run.layout.pending, c.changes);
        // The commit line sets this while the entries before it still count, so the completed run
        // has 2 changes and CleanUpOnly.
        EXPECT_EQ(run.layout.committed, c.state == State::CleanUpOnly);
        EXPECT_EQ(run.journal, platform::DisplayPath(JoinPath(dir.path(), RunJournalName)));

        // What a look that changes nothing reports of it.
        test::LogCapture log;
        EXPECT_EQ(ReportInterruptedRun(run), c.state != State::None);
        const std::wstring said = log.text();
        if (c.state == State::None) EXPECT_EQ(said, L"");
        else if (run.Stops())
            EXPECT_EQ(said, L"error: " + run.journal +
                                L", the journal of an interrupted run, is damaged or cannot be read; every "
                                L"install and uninstall stops until the game folder is put right by hand and the "
                                L"journal deleted\n");
        else
            EXPECT_EQ(said, L"error: a run was cut short here (its journal " + run.journal +
                                L" is there); the next install or uninstall undoes it first\n");
        // Compared after both the look and the report, so a write by either one would show.
        EXPECT_EQ(test::DiffSnapshots(before, test::TakeSnapshot(dir.path())), "");
    }
}

}  // namespace
}  // namespace vt4
