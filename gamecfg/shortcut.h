// The windowed shortcut in the game folder.
#pragma once

#include <string>

#include "core/file_names.h"

namespace vt4 {

class GameFolder;

// Writes a shortcut `name` in the game folder that starts VT4Hire.exe with
// "-window", through `folder`, noted there as replaced before it is. False
// with `error` set when it could not be saved.
bool CreateWindowedShortcut(const GameFolder& folder, const std::wstring& name, std::wstring& error);

}  // namespace vt4
