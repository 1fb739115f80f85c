#include "gamecfg/shortcut.h"

#include "core/game_folder.h"
#include "core/paths.h"
#include "core/types.h"
#include "platform/shortcuts.h"

namespace vt4 {

bool CreateWindowedShortcut(const GameFolder& folder, const std::wstring& name, std::wstring& error,
                            const std::wstring& winePrefix) {
    const std::wstring& gameDir = folder.Path();
    platform::ShortcutFields fields;
    fields.target = JoinPath(gameDir, GameExeName);
    fields.arguments = L"-window";
    fields.workingDirectory = gameDir;
    fields.iconPath = fields.target;
    fields.iconIndex = 0;
    fields.description = L"Vanteon 4: Hirelings (windowed)";
    fields.winePrefix = winePrefix;

    std::vector<unsigned char> bytes;
    switch (platform::ShortcutBytes(JoinPath(gameDir, name), fields, bytes)) {
        case platform::ShortcutError::None:
            if (folder.Replace(name, bytes.data(), bytes.size())) return true;
            break;
        case platform::ShortcutError::CreateObject: error = L"could not create the shell link"; return false;
        case platform::ShortcutError::Save: break;
    }
    error = L"could not save the windowed shortcut";
    return false;
}

}  // namespace vt4
