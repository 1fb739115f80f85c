// The windowed shortcut in the game folder.
#pragma once

#include <string>

#include "core/file_names.h"

namespace vt4 {

// Writes a shortcut `name` in the game folder that starts VT4Hire.exe with
// "-window". False with `error` set when it could not be saved.
bool CreateWindowedShortcut(const std::wstring& gameDir, const std::wstring& name,
                            std::wstring& error);

}  // namespace vt4
