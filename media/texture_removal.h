// Removing the installed textures through their list
// ("vt4patch-textures.txt", media/texture_list.h).
#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace vt4 {

class ChangeLog;
class GameFolder;

// Deletes every listed file that passes the path rule and is not in `keep`,
// then the folders that became empty; without `keep` the list goes too.
// Prints "Removed %d upscaled texture file(s)" when it deleted any. With
// `setAside`, files are reported to it and moved to their name with
// TextureAsideSuffix instead of being deleted (and their folders stay), so
// that a run failing later can put them back; the run deletes them once it
// has succeeded. Without `keep` the list is set aside with them. A file that
// can be neither deleted nor moved is named in a warning and stays listed:
// the list then stays. True when no listed file stays (and, without `keep`,
// the list is gone); true too when there is no list.
bool RemoveInstalledTextures(const std::wstring& gameDir, const std::set<std::wstring>* keep,
                             ChangeLog* setAside = nullptr);
// The same through a game folder the run holds: files are set aside when the
// folder notes its changes (its change log is `setAside`), deleted otherwise.
bool RemoveInstalledTextures(const GameFolder& folder, const std::set<std::wstring>* keep);
// The same with the files to keep told by `kept` (relative paths as the list
// names them); the list stays. Each listed file that stays goes to `stays`.
bool RemoveTexturesNotKept(const GameFolder& folder, const std::function<bool(const std::wstring&)>& kept,
                           std::vector<std::wstring>* stays);

}  // namespace vt4
