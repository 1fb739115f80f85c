// The windowed shortcut in the game folder.
#pragma once

#include <string>

#include "core/file_names.h"

namespace vt4 {

class GameFolder;

// Writes a shortcut `name` in the game folder that starts VT4Hire.exe with
// "-window", through `folder`, noted there as replaced before it is. False
// with `error` set when it could not be saved.
// On the native build the shortcut names the game by the drive letters of
// the Wine prefix `winePrefix` (the one the run sets the DLL overrides in);
// empty: the prefix that holds the folder, else Wine's default Z: for /.
bool CreateWindowedShortcut(const GameFolder& folder, const std::wstring& name, std::wstring& error,
                            const std::wstring& winePrefix = std::wstring());

}  // namespace vt4
