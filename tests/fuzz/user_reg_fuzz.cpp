// A Wine prefix's user.reg, edited as the install and uninstall edit it and
// read as status reads it. Whatever the file holds: a file that is not 8-bit
// registry text (UTF-16, NUL bytes) is never edited; the edit that sets the
// overrides, undone with what it noted, gives the file back byte for byte;
// setting them again changes nothing; once set, status reads both values as
// set; and status reads the prefix's file as it reads its text.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "gamecfg/override_state.h"
#include "gamecfg/wine_overrides_user_reg.h"

using namespace vt4;

namespace {

bool SameValues(const std::vector<WineOverrideValue>& a, const std::vector<WineOverrideValue>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].dll != b[i].dll || a[i].present != b[i].present || a[i].mode != b[i].mode ||
            a[i].loadsNative != b[i].loadsNative)
            return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::SilenceRunLog();
    fuzz::ClearScratch();
    fuzz::WriteScratchFile("prefix/drive_c/VT4/VT4Hire.exe", "MZ");
    fuzz::WriteScratchFile("prefix/dosdevices/.keep", "");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::vector<WineOverrideValue> read = WineOverridesInUserReg(text);
    VT4_FUZZ_REQUIRE(read.size() == 2);

    // Status reads the file of the prefix that holds the game folder.
    fuzz::WriteScratchFile("prefix/user.reg", text);
    const WineOverrideState state = ReadWineOverrideState(fuzz::ScratchPath("prefix/drive_c/VT4"));
    VT4_FUZZ_REQUIRE(state.needed && state.inUserReg && state.readable);
    VT4_FUZZ_REQUIRE(SameValues(state.values, read));

    if (!IsWineRegistryText(text)) {
        VT4_FUZZ_REQUIRE(text.find('\0') != std::string::npos ||
                         (text.size() >= 2 && (text[0] == '\xFF' || text[0] == '\xFE')));
        return 0;
    }
    WineOverridesUndo undo;
    const std::string set = SetWineOverridesInUserReg(text, undo);
    VT4_FUZZ_REQUIRE(IsWineRegistryText(set));
    VT4_FUZZ_REQUIRE(RemoveWineOverridesFromUserReg(set, undo) == text);

    WineOverridesUndo again;
    VT4_FUZZ_REQUIRE(SetWineOverridesInUserReg(set, again) == set);
    // Status reads the file as the edit does: once it is made, both values
    // are read as set, whatever the file named before.
    for (const WineOverrideValue& value : WineOverridesInUserReg(set))
        VT4_FUZZ_REQUIRE(value.present && value.mode == WineOverrideMode && value.loadsNative);
    return 0;
}
