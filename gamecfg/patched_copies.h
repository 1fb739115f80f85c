// Other patched copies of the game in one Wine prefix. They share the
// prefix's per-game DLL overrides, so the uninstall of one leaves them while
// another still needs them.
#pragma once

#include <string>

namespace vt4 {

enum class CopySearch { NoneFound, Found, Incomplete };

// Looks through the folders below the prefix `prefixRoot` (a few levels deep,
// never through a link, not into dosdevices or drive_c's windows folder) for
// a game folder other than `gameDir` whose install record puts its overrides
// in `userReg` (as the record spells it). `found` receives the first one.
// Incomplete when the prefix cannot be listed or holds too many folders to
// look through.
CopySearch FindOtherPatchedCopy(const std::wstring& prefixRoot, const std::wstring& gameDir,
                                const std::string& userReg, std::wstring& found);

}  // namespace vt4
