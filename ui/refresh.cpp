#include "ui/refresh.h"

#include <windows.h>

#include <string>

#include "core/install_record.h"
#include "core/file_names.h"
#include "core/paths.h"
#include "core/record_keys.h"
#include "core/release_check.h"
#include "run/interrupted_run.h"
#include "core/types.h"
#include "gamecfg/hook_config.h"
#include "ui/game_folder.h"
#include "ui/setup_state.h"

namespace vt4::ui {
namespace {

bool SameFolderText(const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

void SetCheckboxes(const std::wstring& folder, bool changed) {
    if (Setup.installed) {
        SetTicked(Setup.vt5Box, ReadHookSetting(folder, L"controls", L"vt5") == 1);
        SetTicked(Setup.fullCompanyBox, ReadHookSetting(folder, L"campaign", L"full_company") == 1);
        SetTicked(Setup.moviesBox, Setup.moviesPresent && ReadRecordSwitch(folder, record_key::HdMovies) != 0);
        const int textures = ReadRecordSwitch(folder, record_key::HdTextures);
        SetTicked(Setup.texturesBox, textures == 1 || (textures == -1 && Setup.bundle.Offered()));
    } else if (changed) {
        SetTicked(Setup.vt5Box, false);
        SetTicked(Setup.fullCompanyBox, false);
        SetTicked(Setup.texturesBox, Setup.bundle.Offered());
        SetTicked(Setup.moviesBox, Setup.moviesPresent);
    }
}

void SetEnabledStates(const std::wstring& folder) {
    const bool idle = !Setup.busy;
    EnableWindow(Setup.installButton, Setup.exeSupported && idle);
    EnableWindow(Setup.uninstallButton, Setup.installed && idle);
    EnableWindow(Setup.playButton, Setup.installed && idle);
    EnableWindow(Setup.folderField, idle);
    EnableWindow(Setup.browseButton, idle);
    EnableWindow(Setup.vt5Box, idle);
    EnableWindow(Setup.fullCompanyBox, idle);
    EnableWindow(Setup.moviesBox, Setup.moviesPresent && idle);
    // Textures already installed can be kept or removed without the bundle
    // (or without the decompressor).
    const bool texturesChoosable =
        Setup.bundle.Offered() || (Setup.installed && ReadRecordSwitch(folder, record_key::HdTextures) == 1);
    EnableWindow(Setup.texturesBox, idle && texturesChoosable);
}

}  // namespace

FolderCheck CheckFolder(const std::wstring& folder) {
    FolderCheck check;
    if (folder.empty()) {
        check.statusText = L"Choose the folder that contains VT4Hire.exe.";
        return check;
    }
    const std::wstring exe = JoinPath(folder, GameExeName);
    if (!IsFile(exe)) {
        check.state = FolderState::NoGame;
        check.statusText = L"VT4Hire.exe was not found in this folder.";
        return check;
    }
    std::string digest;
    if (CheckGameExe(folder, digest) != ReleaseCheck::Supported) {
        check.state = FolderState::WrongBuild;
        check.statusText = L"This VT4Hire.exe is not the supported 3.1c version (51.03.01.0030).";
        return check;
    }
    check.exeSupported = true;
    check.installed = IsFile(JoinPath(folder, InstallRecordName));
    check.state = check.installed ? FolderState::Installed : FolderState::Found;
    check.statusText = check.installed ? L"\u2714  Vanteon 4: Hirelings 3.1c - the patch is installed."
                                       : L"\u2714  Vanteon 4: Hirelings 3.1c found.";
    // Only reported here: the next run undoes it before anything else.
    if (Inspect(folder))
        check.statusText = L"An earlier run was cut short; Install, Update or Uninstall undoes it first.";
    return check;
}

void RefreshState() {
    const std::wstring folder = ReadFolderField();
    const FolderCheck check = CheckFolder(folder);
    Setup.exeSupported = check.exeSupported;
    Setup.installed = check.installed;
    SetWindowTextW(Setup.statusLine, check.statusText);

    SetCheckboxes(folder, !SameFolderText(folder, Setup.lastFolder));
    Setup.lastFolder = folder;

    SetWindowTextW(Setup.installButton, Setup.installed ? L"Update" : L"Install");
    SetEnabledStates(folder);
}

}  // namespace vt4::ui
