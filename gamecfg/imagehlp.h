// The game's old imagehlp.dll, set aside while the patch is installed.
#pragma once

#include <string>

#include "core/file_names.h"

namespace vt4 {

class GameFolder;

// True when the library is set aside afterwards; `movedNow` when this call
// moved or deleted it. Each change is noted through `folder` first.
bool SetAsideImagehlp(const GameFolder& folder, bool& movedNow);
// True when it moved the set-aside library back.
bool RestoreImagehlp(const GameFolder& folder);
// The same, through the game folder opened for this call alone (a run that
// keeps no journal).
bool RestoreImagehlp(const std::wstring& gameDir);

}  // namespace vt4
