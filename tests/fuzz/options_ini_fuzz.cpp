// options.ini created, forced and repaired from whatever the file holds, in
// any of its encodings. Forcing an existing file twice leaves it as forcing
// it once, and a forced file needs no repair.
//   input: mode byte (bit 0 repair first, bit 1 no file), then the file
#include <cstdint>
#include <string>

#include "core/file_names.h"
#include "core/game_folder.h"
#include "core/text.h"
#include "fuzz_support.h"
#include "gamecfg/options_ini.h"

using namespace vt4;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::SilenceRunLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string name = WideToUtf8(OptionsIniName);
    fuzz::FuzzInput in(data, size);
    const std::uint8_t mode = in.Byte();
    const bool repairFirst = mode & 1;
    const bool noFile = mode & 2;
    fuzz::ClearScratch();
    fuzz::WriteScratchFile("game/keep.txt", "");
    if (!noFile) fuzz::WriteScratchFile("game/" + name, in.Rest());
    const std::wstring gameDir = fuzz::ScratchPath("game");
    GameFolder folder;
    VT4_FUZZ_REQUIRE(folder.Open(gameDir, nullptr));

    std::wstring error;
    if (!CheckOptionsIni(gameDir, error)) {
        VT4_FUZZ_REQUIRE(!error.empty());
        // The run stops here; the editor must refuse the file too.
        std::string before, after;
        fuzz::ReadScratchFile("game/" + name, before);
        std::wstring updateError;
        VT4_FUZZ_REQUIRE(!UpdateOptionsIni(folder, false, updateError));
        fuzz::ReadScratchFile("game/" + name, after);
        VT4_FUZZ_REQUIRE(before == after);
        return 0;
    }
    int repaired = 0;
    if (repairFirst) VT4_FUZZ_REQUIRE(UpdateOptionsIni(folder, true, error, &repaired));
    // A missing file is created as the template has it (LF line ends, no
    // windowed key); the passes after that are edits like any other.
    if (noFile && !repairFirst) VT4_FUZZ_REQUIRE(UpdateOptionsIni(folder, false, error));

    std::string once, twice, repairedText;
    VT4_FUZZ_REQUIRE(UpdateOptionsIni(folder, false, error));
    VT4_FUZZ_REQUIRE(fuzz::ReadScratchFile("game/" + name, once));
    VT4_FUZZ_REQUIRE(UpdateOptionsIni(folder, false, error));
    VT4_FUZZ_REQUIRE(fuzz::ReadScratchFile("game/" + name, twice));
    VT4_FUZZ_REQUIRE(once == twice);

    VT4_FUZZ_REQUIRE(UpdateOptionsIni(folder, true, error, &repaired));
    VT4_FUZZ_REQUIRE(repaired == 0);
    VT4_FUZZ_REQUIRE(fuzz::ReadScratchFile("game/" + name, repairedText));
    VT4_FUZZ_REQUIRE(repairedText == once);
    return 0;
}
