// Where the system keeps the shadow copies of a game below Program Files.
#include "gamecfg/virtual_store.h"

#include <gtest/gtest.h>

namespace vt4 {
namespace {

// The shadow path is the local folder, then VirtualStore, then the game's path without its drive.
// Program Files, with or without (x86), must be the whole first folder after a drive letter,
// whatever the case: Program Files Games, a Program Files further down, a network share and a Unix
// path all give an empty string. So d:/PROGRAM FILES/Vanteon 4 keeps its capitals, but its slashes
// turn into backslashes.
TEST(VirtualStore, OnlyFoldersBelowProgramFilesHaveAShadowFolder) {
    const std::wstring local = L"C:\\Users\\Hana\\AppData\\Local";
    const struct {
        const wchar_t* gameDir;
        const wchar_t* shadow;
    } cases[] = {
        {L"C:\\Program Files (x86)\\Vanteon 4",
         L"C:\\Users\\Hana\\AppData\\Local\\VirtualStore\\Program Files (x86)\\Vanteon 4"},
        {L"C:\\Program Files\\Brasswick\\Vanteon 4\\",
         L"C:\\Users\\Hana\\AppData\\Local\\VirtualStore\\Program Files\\Brasswick\\Vanteon 4"},
        {L"d:/PROGRAM FILES/Vanteon 4", L"C:\\Users\\Hana\\AppData\\Local\\VirtualStore\\PROGRAM FILES\\Vanteon 4"},
        {L"C:\\Program Files", L"C:\\Users\\Hana\\AppData\\Local\\VirtualStore\\Program Files"},
        {L"C:\\Program Files Games\\Vanteon 4", L""},
        {L"C:\\Games\\Program Files\\Vanteon 4", L""},
        {L"C:\\Games\\Vanteon 4", L""},
        {L"\\\\server\\share\\Program Files\\Vanteon 4", L""},
        {L"/home/hana/.wine/drive_c/Program Files/Vanteon 4", L""},
        {L"", L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.gameDir)));
        EXPECT_EQ(VirtualStoreFolderFor(c.gameDir, local), c.shadow);
    }
    // Without a local folder the result is empty even for a game that qualifies, not a path that
    // starts at VirtualStore.
    EXPECT_EQ(VirtualStoreFolderFor(L"C:\\Program Files\\Vanteon 4", L""), L"");
}

}  // namespace
}  // namespace vt4
