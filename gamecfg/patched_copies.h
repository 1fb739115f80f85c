// Other patched copies of the game in one Wine prefix. They share the
// prefix's per-game DLL overrides, so the uninstall of one leaves them while
// another still needs them.
#pragma once

#include <string>

namespace vt4 {

enum class CopySearch { NoneFound, Found, Incomplete };

// Looks through the folders below `root` (a few levels deep, never through a
// link, not into dosdevices or drive_c's windows folder) for a game folder
// other than `gameDir` whose install record says it set the DLL overrides:
// wherever that record says it set them, they are this prefix's now (a record
// that came with a copy of the prefix names the original's user.reg, and one
// of the Windows build the registry, which is this user.reg). `root` is the
// prefix folder, or under Wine its drive C: (`rootIsDrive`). `found` receives
// the first one. Incomplete when the root cannot be listed or holds too many
// folders to look through.
CopySearch FindOtherPatchedCopy(const std::wstring& root, bool rootIsDrive, const std::wstring& gameDir,
                                std::wstring& found);

}  // namespace vt4
