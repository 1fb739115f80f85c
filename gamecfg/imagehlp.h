// The game's old imagehlp.dll, set aside while the patch is installed.
#pragma once

#include <string>

#include "core/file_names.h"

namespace vt4 {

// True when the library is set aside afterwards; `movedNow` when this call
// moved or deleted it.
bool SetAsideImagehlp(const std::wstring& gameDir, bool& movedNow);
// True when it moved the set-aside library back.
bool RestoreImagehlp(const std::wstring& gameDir);

}  // namespace vt4
