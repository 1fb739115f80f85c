// Native paths mapped to the drive letters of a Wine prefix, as Wine maps them.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/wine.h"
#include "tests/support/test_support.h"

namespace vt4 {
namespace {

using platform::DriveLink;
using platform::WinePrefix;

struct MapCase {
    const char* name;
    std::wstring path;
    std::wstring windows;
};

void PrintTo(const MapCase& c, std::ostream* os) { *os << c.name; }

// A prefix as Wine makes it (c: and z:), with a games drive and an optical
// drive linked in by the user.
const WinePrefix kPrefix{L"/home/pilot/.wine",
                         {{L'c', L"/home/pilot/.wine/dosdevices/../drive_c"},
                          {L'z', L"/"},
                          {L'g', L"/mnt/games/"},
                          {L'd', L"/mnt/games"},
                          {L'e', L"/media/cdrom"}}};

class WinePathMap : public ::testing::TestWithParam<MapCase> {};

TEST_P(WinePathMap, MapsAsWineDoes) {
    EXPECT_EQ(test::Narrow(platform::WindowsPathInPrefix(GetParam().path, kPrefix)), test::Narrow(GetParam().windows));
}

INSTANTIATE_TEST_SUITE_P(
    Paths, WinePathMap,
    ::testing::Values(
        MapCase{"UnderDriveC", L"/home/pilot/.wine/drive_c/Games/VT4\\VT4Hire.exe", L"C:\\Games\\VT4\\VT4Hire.exe"},
        MapCase{"DriveCItself", L"/home/pilot/.wine/drive_c", L"C:\\"},
        MapCase{"TrailingSeparatorStays", L"/home/pilot/.wine/drive_c/Games/VT4\\", L"C:\\Games\\VT4\\"},
        MapCase{"DotsTakenOut", L"/home/pilot/.wine/drive_c/Games/./x/../VT4", L"C:\\Games\\VT4"},
        // Two letters for one folder: the first letter wins, as in Wine's search.
        MapCase{"LinkedDrive", L"/mnt/games/Vanteon 4/VT4Hire.exe", L"D:\\Vanteon 4\\VT4Hire.exe"},
        MapCase{"DeeperDriveWins", L"/media/cdrom/setup", L"E:\\setup"},
        MapCase{"NameThatOnlyStartsLikeADrive", L"/mnt/games2/VT4", L"Z:\\mnt\\games2\\VT4"},
        MapCase{"ElsewhereUnderZ", L"/home/pilot/Games/VT4/VT4Hire.exe", L"Z:\\home\\pilot\\Games\\VT4\\VT4Hire.exe"},
        MapCase{"InsideThePrefixButNotOnADrive", L"/home/pilot/.wine/other/VT4",
                L"Z:\\home\\pilot\\.wine\\other\\VT4"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WinePathMapWithoutLinks, DriveCStillCountsAndTheRestFallsBackToZ) {
    // A prefix whose dosdevices folder holds no links (yet).
    const WinePrefix bare{L"/srv/pfx", {}};
    EXPECT_EQ(test::Narrow(platform::WindowsPathInPrefix(L"/srv/pfx/drive_c/VT4/VT4Hire.exe", bare)),
              "C:\\VT4\\VT4Hire.exe");
    EXPECT_EQ(test::Narrow(platform::WindowsPathInPrefix(L"/srv/games/VT4", bare)), "Z:\\srv\\games\\VT4");
    EXPECT_EQ(test::Narrow(platform::WindowsPathInPrefix(L"/", bare)), "Z:\\");
}

TEST(WinePathMapWithoutPrefix, EverythingIsBelowZ) {
    // No prefix: a folder named drive_c at the root is no drive C:.
    const WinePrefix none;
    EXPECT_EQ(test::Narrow(platform::WindowsPathInPrefix(L"/drive_c/VT4/VT4Hire.exe", none)),
              "Z:\\drive_c\\VT4\\VT4Hire.exe");
    EXPECT_EQ(test::Narrow(platform::WindowsPathInPrefix(L"/tmp/vt4-game/", none)), "Z:\\tmp\\vt4-game\\");
}

}  // namespace
}  // namespace vt4
