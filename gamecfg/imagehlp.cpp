#include "gamecfg/imagehlp.h"

#include "core/digest.h"
#include "core/game_folder.h"

namespace vt4 {

bool SetAsideImagehlp(const GameFolder& folder, bool& movedNow) {
    movedNow = false;
    if (!folder.IsFile(ImagehlpPath)) return folder.IsFile(ImagehlpAsidePath);

    if (!folder.IsFile(ImagehlpAsidePath)) {
        // A move whose flush failed has still set the library aside.
        movedNow = folder.Move(ImagehlpPath, ImagehlpAsidePath, false) ||
                   (!folder.IsFile(ImagehlpPath) && folder.IsFile(ImagehlpAsidePath));
        return movedNow;
    }

    // Both exist: the library may go only when an identical copy is already set
    // aside, so its bytes always survive under one of the two names.
    std::string libraryDigest, asideDigest;
    if (!Sha256File(folder.FullPath(ImagehlpPath), libraryDigest) ||
        !Sha256File(folder.FullPath(ImagehlpAsidePath), asideDigest) || libraryDigest != asideDigest)
        return false;
    if (!folder.Remove(ImagehlpPath)) return false;
    movedNow = true;
    return true;
}

bool RestoreImagehlp(const GameFolder& folder) {
    if (!folder.IsFile(ImagehlpAsidePath) || folder.IsFile(ImagehlpPath)) return false;
    return static_cast<bool>(folder.Move(ImagehlpAsidePath, ImagehlpPath, false));
}

bool RestoreImagehlp(const std::wstring& gameDir) {
    GameFolder folder;
    return folder.Open(gameDir, nullptr) && RestoreImagehlp(folder);
}

}  // namespace vt4
