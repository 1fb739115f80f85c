#include "gamecfg/imagehlp.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <utility>
#include <string>

#include "core/game_folder.h"
#include "tests/support/fault_table.h"
#include "tests/support/note_list.h"
#include "tests/support/test_support.h"

namespace vt4 {
namespace {

namespace fault = test::fault;
using test::Exists;
using test::ReadText;
using test::TempDir;
using test::WriteText;

using Content = std::optional<std::string>;  // nullopt: no such file

class ImagehlpTest : public ::testing::Test {
protected:
    void TearDown() override { fault::Reset(); }

    std::wstring Library() const { return dir_ / "Assets/Binaries/imagehlp.dll"; }
    std::wstring Aside() const { return dir_ / "Assets/Binaries/imagehlp.dll.vt4patch-disabled"; }

    // Puts the two files in the given state, leaving the folder in place.
    void Start(const Content& library, const Content& aside) {
        for (const auto& [path, content] : {std::pair(Library(), library), std::pair(Aside(), aside)}) {
            std::filesystem::remove(std::filesystem::path(path));
            if (content) WriteText(path, *content);
        }
    }
    // The set-aside through the folder held as a run holds it, its changes
    // noted in `notes` when given.
    bool SetAside(bool& movedNow, ChangeLog* notes = nullptr) const {
        GameFolder folder;
        return folder.Open(dir_.path(), notes) && SetAsideImagehlp(folder, movedNow);
    }
    Content Get(const std::wstring& path) const {
        if (!Exists(path)) return std::nullopt;
        return ReadText(path);
    }
    void ExpectState(const Content& library, const Content& aside) const {
        EXPECT_EQ(Get(Library()), library);
        EXPECT_EQ(Get(Aside()), aside);
    }

    TempDir dir_;
};

const Content kNone = std::nullopt;
const std::string kOld = std::string("MZ old imagehlp\0\x01\x02", 19);
const std::string kOther = "MZ another imagehlp";

struct SetAsideCase {
    const char* name;
    Content library, aside;  // before
    bool result, movedNow;
    Content libraryAfter, asideAfter;
};

TEST_F(ImagehlpTest, SetAsideKeepsTheLibraryUnderOneOfItsNames) {
    const SetAsideCase cases[] = {
        {"fresh folder: moved", kOld, kNone, true, true, kNone, kOld},
        {"set aside earlier: nothing to do", kNone, kOld, true, false, kNone, kOld},
        {"came back identical: the copy goes", kOld, kOld, true, true, kNone, kOld},
        {"came back different: both stay", kOther, kOld, false, false, kOther, kOld},
        {"empty library moves like any other", std::string(), kNone, true, true, kNone, std::string()},
        {"no library at all", kNone, kNone, false, false, kNone, kNone},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Start(c.library, c.aside);
        bool movedNow = !c.movedNow;
        EXPECT_EQ(SetAside(movedNow), c.result);
        EXPECT_EQ(movedNow, c.movedNow);
        ExpectState(c.libraryAfter, c.asideAfter);
    }
}

TEST_F(ImagehlpTest, NoBinariesFolderChangesNothing) {
    bool movedNow = true;
    EXPECT_FALSE(SetAside(movedNow));
    EXPECT_FALSE(movedNow);
    EXPECT_FALSE(RestoreImagehlp(dir_.path()));
    EXPECT_FALSE(Exists(dir_ / "Assets"));
}

TEST_F(ImagehlpTest, FailedSetAsideLeavesBothPaths) {
    struct Case {
        const char* name;
        Content aside;
    } const cases[] = {{"move fails", kNone}, {"deletion of the identical copy fails", kOld}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Start(kOld, c.aside);
        fault::FailNth(1);
        bool movedNow = true;
        EXPECT_FALSE(SetAside(movedNow));
        fault::Reset();
        EXPECT_FALSE(movedNow);
        ExpectState(kOld, c.aside);
    }
}

TEST_F(ImagehlpTest, RestoreMovesBackOnlyOntoAFreeName) {
    struct Case {
        const char* name;
        Content library, aside;
        bool result;
        Content libraryAfter, asideAfter;
    } const cases[] = {
        {"set aside: moved back", kNone, kOld, true, kOld, kNone},
        {"library present again: nothing moves", kOther, kOld, false, kOther, kOld},
        {"nothing set aside", kOld, kNone, false, kOld, kNone},
        {"neither", kNone, kNone, false, kNone, kNone},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Start(c.library, c.aside);
        EXPECT_EQ(RestoreImagehlp(dir_.path()), c.result);
        ExpectState(c.libraryAfter, c.asideAfter);
    }
}

TEST_F(ImagehlpTest, FailedRestoreKeepsTheSetAsideCopy) {
    WriteText(Aside(), kOld);
    fault::FailNth(1);
    EXPECT_FALSE(RestoreImagehlp(dir_.path()));
    fault::Reset();
    ExpectState(kNone, kOld);
}

// The change is noted before it is made, and not made when it cannot be.
TEST_F(ImagehlpTest, SetAsideNotesEachChangeFirst) {
    struct Case {
        const char* name;
        Content aside;
        const char* kind;  // of the note, which names the library
    } const cases[] = {{"moved", kNone, "moved"}, {"the identical copy deleted, its bytes kept", kOld, "replaced"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool refuse : {false, true}) {
            Start(kOld, c.aside);
            test::NoteList notes;
            notes.refuse = refuse;
            bool movedNow = refuse;
            EXPECT_EQ(SetAside(movedNow, &notes), !refuse);
            EXPECT_EQ(movedNow, !refuse);
            if (refuse) {
                ExpectState(kOld, c.aside);
                EXPECT_TRUE(notes.notes.empty());
                continue;
            }
            ExpectState(kNone, kOld);
            ASSERT_EQ(notes.notes.size(), 1u);
            EXPECT_EQ(notes.notes[0].rfind(std::string(c.kind) + " ", 0), 0u) << notes.notes[0];
            EXPECT_NE(notes.notes[0].find("imagehlp.dll "), std::string::npos) << notes.notes[0];
        }
    }
}

TEST_F(ImagehlpTest, SetAsideThenRestoreRoundTrips) {
    WriteText(Library(), kOld);
    bool movedNow = false;
    ASSERT_TRUE(SetAside(movedNow));
    ASSERT_TRUE(movedNow);
    ASSERT_TRUE(RestoreImagehlp(dir_.path()));
    ExpectState(kOld, kNone);
}

}  // namespace
}  // namespace vt4
