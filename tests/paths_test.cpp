#include "core/paths.h"
#include "core/text.h"

#include <gtest/gtest.h>

#include <string_view>

namespace vt4 {
namespace {

// Names are matched as Windows matches the game's files: ASCII letters only,
// in both the narrow and the wide form; "\xC3\x84" is an A with umlaut.
TEST(AsciiLowerTest, FoldsOnlyAToZ) {
    EXPECT_EQ(AsciiLower(std::string_view("VT4Hire.EXE @[`{ \xC3\x84")), "vt4hire.exe @[`{ \xC3\x84");
    EXPECT_EQ(AsciiLower(std::wstring_view(L"Vt4Patch-HD\\\u00C4b.DDS @[`{")), L"vt4patch-hd\\\u00C4b.dds @[`{");
    EXPECT_EQ(AsciiLower(std::wstring_view()), L"");
}

TEST(PathComponentTest, DeviceNamesAndNamesWindowsWouldShortenAreRejected) {
    struct Case {
        std::string_view name;
        bool allowed;
    } const cases[] = {
        {"intro.mp4", true},
        {"a", true},
        {"...mp4", true},
        {"a..b", true},
        {"CONSOLE.mp4", true},
        {"icon", true},
        {"NULL", true},
        {"COM10", true},
        {"LPT", true},
        {"COM1x.mp4", true},
        {"xCOM1", true},
        {"com", true},
        {"\xC3\xA9t\xC3\xA9.mp4", true},
        {"CON", false},
        {"con", false},
        {"Con", false},
        {"PRN", false},
        {"AUX", false},
        {"NUL", false},
        {"nul.mp4", false},
        {"Aux.txt", false},
        {"CON.tar.gz", false},
        {"NUL .txt", false},
        {"COM0", false},
        {"COM1", false},
        {"com5.dds", false},
        {"COM9", false},
        {"LPT0", false},
        {"LPT1", false},
        {"lpt9.log", false},
        {"COM\xC2\xB9", false},
        {"LPT\xC2\xB2.mp4", false},
        {"com\xC2\xB3", false},
        {"", false},
        {".", false},
        {"..", false},
        {"intro.", false},
        {"intro.mp4 ", false},
        {"intro.mp4\t", false},
        {" ", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        EXPECT_EQ(IsAllowedPathComponent(c.name), c.allowed);
    }
}

// The names the patch keeps for its own files beside the game's, which no
// name from a bundle, a list or a record may take.
TEST(Paths, NamesThePatchKeepsForItsOwnFilesAreReserved) {
    const struct {
        const char* name;
        bool reserved;
    } cases[] = {
        {"dinput.dll.vt4patch-backup", true},
        {"options.ini.VT4PATCH-BACKUP", true},
        {"options.ini.vt4patch-backup-2", true},
        {"a.dds.vt4patch-new", true},
        {"a.dds.vt4patch-new. ", true},  // Windows drops the dot and the blank
        {"imagehlp.dll.vt4patch-disabled", true},
        {"a.dds.vt4patch-replaced", true},
        {"vt4patch-journal-undo-3", true},
        {"Vt4Patch-Journal-Undo-", true},
        {".vt4patch-new", true},
        {"a.dds", false},
        {"a.vt4patch-backup.dds", false},
        {"options.ini.vt4patch-backup-", false},
        {"options.ini.vt4patch-backup-2a", false},
        {"vt4patch-hd", false},
        {"vt4patch-newer", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        EXPECT_EQ(IsReservedName(c.name), c.reserved);
    }
}

}  // namespace
}  // namespace vt4
