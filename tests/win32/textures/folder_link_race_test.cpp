// A link swapped in during an install under Wine: a program on the host swaps
// a texture folder of the game folder for a symbolic link to a folder
// elsewhere, and back, in a loop (renameat2 with RENAME_EXCHANGE), while the
// Windows build installs the textures. Wine cannot make a junction or a
// Windows symbolic link (FSCTL_SET_REPARSE_POINT and CreateSymbolicLinkW
// fail), so the host's link is the one a Windows program meets here. Whatever
// the run's outcome, no file outside the game folder may change or go.
#include <gtest/gtest.h>
#include <windows.h>

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "core/text.h"
#include "install/install_run.h"
#include "tests/support/bundle_support.h"
#include "tests/support/test_support.h"
#include "tests/win32/host_links.h"

namespace vt4 {
namespace {

// The attacker, on the host: waits until the journal names a file below the
// folder, then swaps until the stop file is there, puts the folder back and
// writes how many swaps it made.
constexpr char kAttacker[] = R"(import ctypes, os, sys, time
libc = ctypes.CDLL(None, use_errno=True)
folder, link, journal, stop, noted = sys.argv[1:6]
def swap():
    return libc.renameat2(-100, folder.encode(), -100, link.encode(), 2) == 0
deadline = time.time() + 120
while not os.path.exists(stop) and time.time() < deadline:
    try:
        with open(journal, 'rb') as f:
            if noted.encode() in f.read(): break
    except OSError:
        pass
swapped, swaps = False, 0
while not os.path.exists(stop) and time.time() < deadline:
    for _ in range(2):
        if swap():
            swapped, swaps = not swapped, swaps + 1
        time.sleep(0.0003)
if swapped: swap()
with open(stop + '.swaps', 'w') as f: f.write(str(swaps))
)";

std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

bool StartAttacker(const std::wstring& script, const std::wstring& game, const std::wstring& link,
                   const std::wstring& stop) {
    const std::wstring command = L"/usr/bin/python3 \"" + Wide(test::HostPath(script)) + L"\" \"" +
                                 Wide(test::HostPath(game + L"\\vt4patch-hd-textures\\terrain")) + L"\" \"" +
                                 Wide(test::HostPath(link)) + L"\" \"" +
                                 Wide(test::HostPath(game + L"\\vt4patch-journal.txt")) + L"\" \"" +
                                 Wide(test::HostPath(stop)) + L"\" vt4patch-hd-textures\\terrain\\tile_";
    std::wstring line = command;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(L"Z:\\usr\\bin\\python3", line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process))
        return false;
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    return true;
}

// The swaps the attacker made, once it has put the folder back; -1 when it
// never ended (the handle of a host program may signal before it has).
long WaitForAttacker(const std::wstring& stop) {
    test::WriteText(stop, "stop");
    for (int tries = 0; tries < 300; ++tries) {
        if (test::Exists(stop + L".swaps")) {
            Sleep(50);
            return std::stol("0" + test::ReadText(stop + L".swaps"));
        }
        Sleep(100);
    }
    return -1;
}

TEST(FolderLinkRaceWine, NoFileOutsideTheGameFolderChangesWhileALinkIsSwappedIn) {
    if (test::HostPath(L"C:\\").empty()) GTEST_SKIP() << "not under Wine";
    if (GetFileAttributesW(L"Z:\\usr\\bin\\python3") == INVALID_FILE_ATTRIBUTES)
        GTEST_SKIP() << "the host has no python3 to swap the folders";
    test::TempDir bundles, work;
    std::vector<test::TextureFile> files;
    for (int i = 0; i < 48; ++i)
        files.push_back({"vt4patch-hd-textures/terrain/tile_" + std::to_string(i) + ".dds",
                         test::TextureBytes(static_cast<std::uint32_t>(i), 3000)});
    test::MakeBundle(bundles.path(), files, {"3.0.0", 0x31, 0, test::CanCompress()});
    test::WriteText(work / "attacker.py", kAttacker);

    int changed = 0, added = 0, addedOnSuccess = 0;
    long swaps = 0;
    std::string firstChange;
    const int runs = 6;
    for (int run = 0; run < runs; ++run) {
        SCOPED_TRACE(run);
        test::TempDir game, outside;
        // No file outside shares a name with the run's own: a run's rollback
        // still deletes its new files by their paths, and would delete such a
        // file through the link.
        test::WriteText(outside / "keep.txt", "outside the game folder");
        test::MakeSampleGame(game.path());
        CreateDirectoryW((game / "vt4patch-hd-textures").c_str(), nullptr);
        CreateDirectoryW((game / "vt4patch-hd-textures/terrain").c_str(), nullptr);
        const std::wstring link = game / "vt4-swap-link";
        ASSERT_TRUE(test::MakeHostLink(outside.path(), link));
        const std::wstring stop = work / ("stop-" + std::to_string(run));
        const test::Snapshot before = test::TakeSnapshot(outside.path());
        RunResult result = RunResult::Failed;
        ASSERT_TRUE(StartAttacker(work / "attacker.py", game.path(), link, stop));
        {
            Components components;
            components.hdTextures = true;
            test::LogCapture quiet;
            result = RunInstall(game.path(), components, test::Unasked(bundles.path()));
        }
        const long made = WaitForAttacker(stop);
        ASSERT_GE(made, 0) << "the attacker never ended";
        swaps += made;
        const std::string diff = test::DiffSnapshots(before, test::TakeSnapshot(outside.path()));
        // Every line of the difference that is not a file added is a file
        // outside changed or removed.
        std::istringstream lines(diff);
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("added: ", 0) == 0) {
                ++added;
                if (result == RunResult::Success) ++addedOnSuccess;
            } else if (!line.empty() && ++changed == 1) {
                firstChange = line;
            }
        }
    }
    EXPECT_GT(swaps, 0) << "the attacker never swapped";
    EXPECT_EQ(changed, 0) << changed << " files outside changed or removed, first: " << firstChange;
    // A run that wrote outside never ends as a success.
    EXPECT_EQ(addedOnSuccess, 0) << addedOnSuccess << " files outside written by runs that succeeded";
    // Wine resolves a name on the host and follows a host's link to a folder
    // however it was opened; only the check of the folder opened against the
    // one it was opened in stands in the way, and a swap between Wine's open
    // and its naming of the open folder passes it. So a new file can still
    // land outside here (the README says so); on Windows a junction is a
    // reparse point, refused on its handle.
    if (added > 0) std::cout << added << " new files landed outside the game folder under Wine\n";
}

}  // namespace
}  // namespace vt4
