// The games a Steam user added to Steam as non-Steam games, from the binary
// key-value file userdata/<user>/config/shortcuts.vdf. Proton keeps the prefix
// of such a game in steamapps/compatdata/<appid>.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vt4 {

struct SteamShortcut {
    // The shortcut's id, written as a signed 32-bit number; Proton's folder
    // takes the same 32 bits as an unsigned number. Shortcuts without one
    // (older clients) are left out.
    std::uint32_t appId = 0;
    std::wstring exe;       // the program, quotes taken off
    std::wstring startDir;  // the folder it starts in, quotes taken off
};

// The shortcuts the file lists, in file order. A damaged or cut-off file gives
// the shortcuts read up to the damage.
std::vector<SteamShortcut> ParseSteamShortcuts(const std::vector<unsigned char>& vdf);

// The folder Proton keeps the shortcut's prefix in: its id in decimal.
std::wstring CompatDataName(std::uint32_t appId);

}  // namespace vt4
