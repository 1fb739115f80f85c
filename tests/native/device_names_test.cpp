// Names that are devices on Windows are ordinary files here. A record that
// lists them as movies is damaged or edited by hand: the patch never installs
// such a name, so neither an update nor the uninstall touches those files.
#include <gtest/gtest.h>

#include <string>

#include "core/digest.h"
#include "core/install_record.h"
#include "install/install_run.h"
#include "tests/support/test_support.h"
#include "uninstall/uninstall_run.h"

namespace vt4 {
namespace {

TEST(DeviceNamedMovies, UpdatesAndTheUninstallLeaveTheFilesAlone) {
    const std::string content = "not a movie of the patch";
    std::string digest;
    ASSERT_TRUE(Sha256Bytes(content.data(), content.size(), digest));
    const char* const devices[] = {"COM1", "nul.mp4", "Aux", "con.txt", "LPT9.mp4", "intro.mp4."};

    test::TempDir dir;
    test::MakeSampleGame(dir.path());
    test::LogCapture quiet;
    ASSERT_EQ(RunInstall(dir.path(), test::WithMovies(true), test::Unasked()), RunResult::Success);
    for (const char* name : devices) test::WriteText(dir / (std::string("vt4patch-hd/") + name), content);

    auto addKeys = [&] {
        InstallRecord record;
        ASSERT_TRUE(ReadInstallRecord(dir / "vt4patch-install.ini", record));
        for (const char* name : devices) record[std::string("movie.") + name] = digest;
        test::WriteText(dir / "vt4patch-install.ini", InstallRecordText(record));
    };
    for (const bool movies : {true, false}) {
        addKeys();
        EXPECT_EQ(RunInstall(dir.path(), test::WithMovies(movies), test::Unasked()), RunResult::Success);
    }
    addKeys();
    EXPECT_EQ(RunUninstall(dir.path(), true), RunResult::Success);
    for (const char* name : devices)
        EXPECT_EQ(test::ReadText(dir / (std::string("vt4patch-hd/") + name)), content) << name;
}

}  // namespace
}  // namespace vt4
