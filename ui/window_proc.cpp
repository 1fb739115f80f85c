#include "ui/window_proc.h"

#include <shellapi.h>
#include <shobjidl.h>

#include <cstdlib>
#include <string>

#include "core/game_process.h"
#include "core/file_names.h"
#include "core/paths.h"
#include "core/types.h"
#include "ui/game_folder.h"
#include "ui/progress_view.h"
#include "ui/refresh.h"
#include "ui/run_control.h"
#include "ui/setup_ids.h"
#include "ui/setup_state.h"
#include "ui/worker.h"

namespace vt4::ui {
namespace {

// The system's folder picker; a chosen folder goes into the folder field.
void Browse() {
    IFileOpenDialog* dialog = nullptr;
    if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&dialog)))) return;
    FILEOPENDIALOGOPTIONS options = 0;
    if (SUCCEEDED(dialog->GetOptions(&options))) dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM);
    dialog->SetTitle(L"Select the Vanteon 4: Hirelings folder (contains VT4Hire.exe)");
    IShellItem* item = nullptr;
    if (SUCCEEDED(dialog->Show(Setup.mainWindow)) && SUCCEEDED(dialog->GetResult(&item))) {
        PWSTR path = nullptr;
        if (SUCCEEDED(item->GetDisplayName(SIGDN_FILESYSPATH, &path))) {
            SetWindowTextW(Setup.folderField, path);
            CoTaskMemFree(path);
        }
        item->Release();
    }
    dialog->Release();
    RefreshState();
}

// Starts the game in a window; the setup program then ends.
void Play() {
    if (Setup.busy) return;
    const std::wstring folder = ReadFolderField();
    if (IsGameRunning()) {
        MessageBoxW(Setup.mainWindow, L"Vanteon 4 is already running.", L"Play", MB_ICONINFORMATION | MB_OK);
        return;
    }
    const std::wstring shortcut = JoinPath(folder, WindowedShortcutName);
    const std::wstring exe = JoinPath(folder, GameExeName);
    const bool viaShortcut = IsFile(shortcut);
    SHELLEXECUTEINFOW info = {};
    info.cbSize = sizeof info;
    info.lpVerb = L"open";
    info.lpFile = viaShortcut ? shortcut.c_str() : exe.c_str();
    info.lpParameters = viaShortcut ? nullptr : L"-window";
    info.lpDirectory = folder.c_str();
    info.nShow = SW_SHOWNORMAL;
    if (ShellExecuteExW(&info)) {
        DestroyWindow(Setup.mainWindow);
        return;
    }
    MessageBoxW(Setup.mainWindow, L"The game could not be started.", L"Play", MB_ICONWARNING | MB_OK);
}

LRESULT OnCommand(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    switch (id) {
        case IdFolder:
            // Every change restarts the wait: the folder is checked once the
            // typing has settled.
            if (HIWORD(wParam) == EN_CHANGE) SetTimer(window, RefreshTimerId, RefreshDelayMs, nullptr);
            return 0;
        case IdBrowse: Browse(); return 0;
        case IdInstall: StartRun(RunMode::Install); return 0;
        case IdUninstall: StartRun(RunMode::Uninstall); return 0;
        case IdClose: SendMessageW(window, WM_CLOSE, 0, 0); return 0;
        case IdPlay: Play(); return 0;
        default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND: return OnCommand(window, message, wParam, lParam);
        case WM_CLOSE:
            // A run must end before the window goes.
            if (!Setup.busy) DestroyWindow(window);
            return 0;
        case WM_DESTROY: PostQuitMessage(0); return 0;
        case WM_TIMER:
            if (wParam == RefreshTimerId) {
                KillTimer(window, RefreshTimerId);
                RefreshState();
            }
            return 0;
        case WM_CTLCOLORSTATIC:
            if (reinterpret_cast<HWND>(lParam) == Setup.logPane) break;
            SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
            return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
        case WM_LOG_TEXT: {
            wchar_t* text = reinterpret_cast<wchar_t*>(lParam);
            AppendRunText(text);
            std::free(text);
            return 0;
        }
        case WM_RUN_PROGRESS: {
            wchar_t* line = reinterpret_cast<wchar_t*>(lParam);
            if (!line) {
                EndProgress();
                return 0;
            }
            ShowProgress(line, static_cast<unsigned>(wParam));
            std::free(line);
            return 0;
        }
        case WM_RUN_DONE:
            EndProgress();
            ShowRunResult(static_cast<RunResult>(wParam), static_cast<RunMode>(lParam));
            return 0;
        default: break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace vt4::ui
