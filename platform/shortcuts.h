// Shell shortcut files (.lnk) that the game's users start it from.
#pragma once

#include <string>
#include <vector>

namespace vt4::platform {

struct ShortcutFields {
    std::wstring target;
    std::wstring arguments;
    std::wstring workingDirectory;
    std::wstring iconPath;
    int iconIndex = 0;
    std::wstring description;
    // Native build: the Wine prefix whose drive letters name the paths for
    // the Windows programs that open the shortcut; empty: the prefix that
    // holds the shortcut, else none (Wine's default drive Z: for /). The
    // Windows build's paths are its own already.
    std::wstring winePrefix;
};

enum class ShortcutError { None, CreateObject, Save };

// Writes a shortcut file that the Windows shell opens and starts `target`
// from. A mutating operation.
ShortcutError WriteShortcut(const std::wstring& path, const ShortcutFields& fields);

// The bytes of a shortcut file that the Windows shell opens and starts
// `target` from, to be written at `path` (which says how the shell there
// names the files), without writing them: the game folder writes them
// itself, relative to its held folder.
ShortcutError ShortcutBytes(const std::wstring& path, const ShortcutFields& fields, std::vector<unsigned char>& bytes);

// Prepares the calling thread for writing shortcuts (a no-op where nothing is
// needed). Balanced by ComUninitialize when it returned true.
bool ComInitialize();
void ComUninitialize();

}  // namespace vt4::platform
