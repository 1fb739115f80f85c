#include "gamecfg/imagehlp.h"

#include "core/digest.h"
#include "core/paths.h"
#include "platform/whole_files.h"

namespace vt4 {

bool SetAsideImagehlp(const std::wstring& gameDir, bool& movedNow) {
    movedNow = false;
    const std::wstring library = JoinPath(gameDir, ImagehlpPath);
    const std::wstring aside = JoinPath(gameDir, ImagehlpAsidePath);
    if (!IsFile(library)) return IsFile(aside);

    if (!IsFile(aside)) {
        // A move whose flush failed has still set the library aside.
        movedNow = platform::MoveFileTo(library, aside, false) || (!IsFile(library) && IsFile(aside));
        return movedNow;
    }

    // Both exist: the library may go only when an identical copy is already set
    // aside, so its bytes always survive under one of the two names.
    std::string libraryDigest, asideDigest;
    if (!Sha256File(library, libraryDigest) || !Sha256File(aside, asideDigest) || libraryDigest != asideDigest)
        return false;
    if (!platform::RemoveFile(library)) return false;
    movedNow = true;
    return true;
}

bool RestoreImagehlp(const std::wstring& gameDir) {
    const std::wstring library = JoinPath(gameDir, ImagehlpPath);
    const std::wstring aside = JoinPath(gameDir, ImagehlpAsidePath);
    if (!IsFile(aside) || IsFile(library)) return false;
    return platform::MoveFileTo(aside, library, false);
}

}  // namespace vt4
