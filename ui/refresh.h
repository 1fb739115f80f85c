// The window following the game folder: the folder's state with its status
// line, the checkboxes, the Install caption and which controls can be used.
#pragma once

#include <string>

namespace vt4::ui {

enum class FolderState { NoFolder, NoGame, WrongBuild, Found, Installed };

struct FolderCheck {
    FolderState state = FolderState::NoFolder;
    const wchar_t* statusText = L"";
    bool exeSupported = false;
    bool installed = false;
};

// What the (normalised) folder holds. Reads the folder; hashes the executable.
FolderCheck CheckFolder(const std::wstring& folder);

// Reads the folder field and brings every control in line with the folder and
// with whether a run is active.
void RefreshState();

}  // namespace vt4::ui
