// The windowed shortcut written through the game folder held as a run holds
// it (without a journal), for the tests of the shortcut alone.
#pragma once

#include <string>

#include "core/game_folder.h"
#include "gamecfg/shortcut.h"

namespace vt4::test {

inline bool CreateShortcutIn(const std::wstring& gameDir, const std::wstring& name, std::wstring& error,
                             const std::wstring& winePrefix = std::wstring()) {
    GameFolder folder;
    if (!folder.Open(gameDir, nullptr)) {
        error = L"could not open the game folder";
        return false;
    }
    return CreateWindowedShortcut(folder, name, error, winePrefix);
}

}  // namespace vt4::test
