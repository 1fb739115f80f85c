// Steam's binary shortcuts.vdf: whatever the bytes hold, they read without
// harm (a damaged or cut-off file gives the shortcuts before the damage), and
// the shortcuts read, written back as a current client writes them (with the
// fields the reader passes over), read back the same.
#include <cstdint>
#include <string>
#include <vector>

#include "core/text.h"
#include "discovery/steam_shortcuts.h"
#include "fuzz_support.h"
#include "tests/support/steam_shortcuts_writer.h"

using namespace vt4;

namespace {

using Bytes = std::vector<unsigned char>;

// The shortcuts read, written back as a current client writes them.
Bytes Written(const std::vector<SteamShortcut>& shortcuts) {
    std::vector<test::VdfShortcut> written;
    for (const SteamShortcut& shortcut : shortcuts)
        written.push_back(
            {shortcut.appId, "\"" + WideToUtf8(shortcut.exe) + "\"", "\"" + WideToUtf8(shortcut.startDir) + "\""});
    return test::ShortcutsVdf(written);
}

bool Same(const std::vector<SteamShortcut>& a, const std::vector<SteamShortcut>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].appId != b[i].appId || a[i].exe != b[i].exe || a[i].startDir != b[i].startDir) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::SilenceRunLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Bytes vdf(data, data + size);
    const std::vector<SteamShortcut> shortcuts = ParseSteamShortcuts(vdf);
    VT4_FUZZ_REQUIRE(Same(ParseSteamShortcuts(Written(shortcuts)), shortcuts));
    // A file cut off anywhere gives at most the shortcuts of the whole one.
    const Bytes cut(vdf.begin(), vdf.begin() + static_cast<std::ptrdiff_t>(size / 2));
    VT4_FUZZ_REQUIRE(ParseSteamShortcuts(cut).size() <= shortcuts.size());
    return 0;
}
