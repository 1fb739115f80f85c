#include "gamecfg/shortcut.h"

#include "core/paths.h"
#include "core/types.h"
#include "platform/shortcuts.h"

namespace vt4 {

bool CreateWindowedShortcut(const std::wstring& gameDir, const std::wstring& name, std::wstring& error,
                            const std::wstring& winePrefix) {
    platform::ShortcutFields fields;
    fields.target = JoinPath(gameDir, GameExeName);
    fields.arguments = L"-window";
    fields.workingDirectory = gameDir;
    fields.iconPath = fields.target;
    fields.iconIndex = 0;
    fields.description = L"Vanteon 4: Hirelings (windowed)";
    fields.winePrefix = winePrefix;

    switch (platform::WriteShortcut(JoinPath(gameDir, name), fields)) {
    case platform::ShortcutError::None:
        return true;
    case platform::ShortcutError::CreateObject:
        error = L"could not create the shell link";
        return false;
    case platform::ShortcutError::Save:
        break;
    }
    error = L"could not save the windowed shortcut";
    return false;
}

}  // namespace vt4
