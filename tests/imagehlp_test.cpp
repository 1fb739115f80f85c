#include "gamecfg/imagehlp.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <utility>
#include <string>

#include "tests/support/fault_table.h"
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
    Content library, aside;      // before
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
        EXPECT_EQ(SetAsideImagehlp(dir_.path(), movedNow), c.result);
        EXPECT_EQ(movedNow, c.movedNow);
        ExpectState(c.libraryAfter, c.asideAfter);
    }
}

TEST_F(ImagehlpTest, NoBinariesFolderChangesNothing) {
    bool movedNow = true;
    EXPECT_FALSE(SetAsideImagehlp(dir_.path(), movedNow));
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
        EXPECT_FALSE(SetAsideImagehlp(dir_.path(), movedNow));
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

TEST_F(ImagehlpTest, SetAsideThenRestoreRoundTrips) {
    WriteText(Library(), kOld);
    bool movedNow = false;
    ASSERT_TRUE(SetAsideImagehlp(dir_.path(), movedNow));
    ASSERT_TRUE(movedNow);
    ASSERT_TRUE(RestoreImagehlp(dir_.path()));
    ExpectState(kOld, kNone);
}

}  // namespace
}  // namespace vt4
