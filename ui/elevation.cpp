#include "ui/elevation.h"

#include <windows.h>
#include <shellapi.h>

#include <string>

#include "core/paths.h"
#include "platform/locations.h"
#include "ui/command_line.h"
#include "ui/setup_state.h"

namespace vt4::ui {

bool CanWriteToFolder(const std::wstring& folder) {
    const std::wstring path = JoinPath(folder, WriteTestName);
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    return true;
}

bool EnsureWritableFolder(const std::wstring& folder) {
    if (CanWriteToFolder(folder)) return true;
    const int answer = MessageBoxW(Setup.mainWindow,
                                   L"Windows does not allow changes in this folder without administrator rights.\n\n"
                                   L"Restart the installer as administrator?",
                                   L"Administrator rights needed", MB_ICONQUESTION | MB_YESNO);
    if (answer == IDYES && RelaunchElevated(folder)) DestroyWindow(Setup.mainWindow);
    return false;
}

bool RelaunchElevated(const std::wstring& folder) {
    const std::wstring program = platform::ModulePath();
    if (program.empty() || program.size() >= MAX_PATH) return false;  // no whole path to start
    const std::wstring parameters =
        BuildRelaunchParameters(folder, IsTicked(Setup.vt5Box), IsTicked(Setup.fullCompanyBox),
                                IsTicked(Setup.moviesBox), IsTicked(Setup.texturesBox));
    SHELLEXECUTEINFOW info = {};
    info.cbSize = sizeof info;
    info.lpVerb = L"runas";
    info.lpFile = program.c_str();
    info.lpParameters = parameters.c_str();
    info.nShow = SW_SHOWNORMAL;
    return ShellExecuteExW(&info) != FALSE;
}

}  // namespace vt4::ui
