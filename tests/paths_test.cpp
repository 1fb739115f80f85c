#include "core/paths.h"
#include "core/text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace vt4 {
namespace {

// Names are matched as Windows matches the game's files: ASCII letters only,
// in both the narrow and the wide form; "\xC3\x84" is an A with umlaut.
TEST(AsciiLowerTest, FoldsOnlyAToZ) {
    // In ASCII '@' and '[' stand just outside A to Z, and '`' and '{' just outside a to z, so a
    // range check off by one would change them.
    EXPECT_EQ(AsciiLower(std::string_view("VT4Hire.EXE @[`{ \xC3\x84")), "vt4hire.exe @[`{ \xC3\x84");
    EXPECT_EQ(AsciiLower(std::wstring_view(L"Vt4Patch-HD\\\u00C4b.DDS @[`{")), L"vt4patch-hd\\\u00C4b.dds @[`{");
    EXPECT_EQ(AsciiLower(std::wstring_view()), L"");
}

// The comparisons fold the same letters and no others: '@' and '`', '[' and
// '{' differ by the bit that lower-cases a letter, and stay apart.
TEST(AsciiLowerTest, ComparisonsFoldOnlyAToZ) {
    struct Case {
        std::wstring_view a, b;
        bool equal;
    } const cases[] = {
        {L"VT4Hire.EXE", L"vt4hire.exe", true}, {L"", L"", true},         {L"@[", L"`{", false},
        {L"\u00C4", L"\u00E4", false},          {L"abc", L"abcd", false}, {L"windows", L"WINDOWZ", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EqualsIgnoringCase(c.a, c.b), c.equal) << std::wstring(c.a);
        EXPECT_EQ(EqualsIgnoringCase(WideToUtf8(std::wstring(c.a)), WideToUtf8(std::wstring(c.b))), c.equal)
            << std::wstring(c.a);
    }
    EXPECT_TRUE(StartsWithIgnoringCase(L"\\PROGRAM FILES (x86)\\Vanteon", L"\\Program Files"));
    EXPECT_TRUE(StartsWithIgnoringCase(L"abc", L""));
    EXPECT_FALSE(StartsWithIgnoringCase(L"\\Program", L"\\Program Files"));
    EXPECT_FALSE(StartsWithIgnoringCase(L"`bc", L"@bc"));
}

// For device names the part before the first dot decides, in either case: CON.tar.gz is CON. The
// bytes C2 B9, C2 B2 and C2 B3 are superscript digits and count like 1 to 3, while COM10 passes
// with its two digits.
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
