/*
 * Pins down two naming helpers against literal expected results: AsciiLower in its narrow and wide
 * forms, and IsAllowedPathComponent over a table of single path components. Neither test shares
 * state with the other.
 */
#include "core/paths.h"
#include "core/text.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace vt4
