// The core manifest check over a small game folder: every line is read
// without harm and each entry is counted once.
#include <algorithm>
#include <cstdint>
#include <string>

#include "core/manifest.h"
#include "fuzz_support.h"

using namespace vt4;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::SilenceRunLog();
    fuzz::WriteScratchFile("game/VT4Hire.exe", "VT4Hire");
    fuzz::WriteScratchFile("game/Assets/Data/mission01.dat", "mission");
    fuzz::WriteScratchFile("game/empty.dat", "");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    // The release's manifest names files of the game folder; a climb out of
    // it would read this machine's other files.
    if (text.find("..") != std::string::npos) return 0;
    const CoreManifestResult result = VerifyManifestText(fuzz::ScratchPath("game"), text);
    const auto lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
    VT4_FUZZ_REQUIRE(result.verified >= 0 && result.missing >= 0 && result.mismatch >= 0);
    VT4_FUZZ_REQUIRE(result.verified + result.missing + result.mismatch <= lines);
    return 0;
}
