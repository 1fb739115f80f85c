// The note of the Wine DLL overrides an uninstall had to leave
// (vt4patch-wine-overrides.ini), in the game folder where anyone may write
// it. Whatever it holds: it reads without harm, what was read, written and
// read again has the same keys and values, and the uninstall that takes it
// over edits at most the user.reg of the prefix that holds the game folder:
// never another prefix's, never any other file.
//   input: the note (a 16-bit length, then its bytes), then the prefix's user.reg
#include <cstdint>
#include <cstdio>
#include <string>

#include "core/file_names.h"
#include "core/game_folder.h"
#include "core/install_record.h"
#include "core/text.h"
#include "fuzz_prefix.h"
#include "fuzz_support.h"
#include "uninstall/wine_overrides_left.h"
#include "gamecfg/wine_overrides.h"

using namespace vt4;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::SilenceRunLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string noteName = std::string(fuzz::GameFolder) + "/" + WideToUtf8(WineOverridesLeftName);
    fuzz::FuzzInput in(data, size);
    const std::string note = fuzz::WithPrefixPaths(in.Block());
    const std::string userReg = fuzz::WithPrefixPaths(in.Rest());
    fuzz::ClearScratch();
    fuzz::MakePrefixes();
    fuzz::WriteScratchFile("prefix/user.reg", userReg);
    fuzz::WriteScratchFile(noteName, note);
    const auto before = fuzz::ScratchFiles("");
    const std::wstring gameDir = fuzz::ScratchPath(fuzz::GameFolder);

    InstallRecord read;
    VT4_FUZZ_REQUIRE(ReadOverridesLeft(gameDir, read));
    const std::wstring copyPath = fuzz::ScratchPath("copy.ini");
    fuzz::WriteScratchFile("copy.ini", InstallRecordText(read));
    InstallRecord again;
    VT4_FUZZ_REQUIRE(ReadInstallRecord(copyPath, again));
    VT4_FUZZ_REQUIRE(again == read);
    std::remove((fuzz::ScratchRoot() + "/copy.ini").c_str());

    // The uninstall's turn, without a record: the note stands for it. No
    // wineserver runs for the scratch prefixes, so the overrides go now.
    const WineOverridesRemoval removal = DecideWineOverridesRemoval(gameDir, read);
    bool noted = false;
    GameFolder folder;
    VT4_FUZZ_REQUIRE(folder.Open(gameDir, nullptr));
    VT4_FUZZ_REQUIRE(!LeaveOverridesToLaterRun(folder, read, removal, noted) && !noted);
    RemoveWineOverrides(removal);

    const auto after = fuzz::ScratchFiles("");
    VT4_FUZZ_REQUIRE(after.size() == before.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
        VT4_FUZZ_REQUIRE(after[i].first == before[i].first);
        if (after[i].first != "prefix/user.reg") VT4_FUZZ_REQUIRE(after[i].second == before[i].second);
    }
    return 0;
}
