#include "ui/run_control.h"

#include "ui/elevation.h"
#include "ui/game_folder.h"
#include "ui/refresh.h"
#include "ui/setup_state.h"
#include "ui/worker.h"

namespace vt4::ui {

void StartRun(RunMode mode) {
    const std::wstring folder = ReadFolderField();
    if (!EnsureWritableFolder(folder)) return;
    if (mode == RunMode::Uninstall &&
        MessageBoxW(Setup.mainWindow,
                    L"Remove the patch? The game's own files were never changed; your previous options.ini "
                    L"and shortcut are restored.",
                    L"Uninstall", MB_ICONQUESTION | MB_YESNO) != IDYES)
        return;

    // The run uses the choices that were visible when the button was pressed.
    InstallOptions options;
    options.gameDir = folder;
    options.components.vt5Controls = IsTicked(Setup.vt5Box);
    options.components.fullCompany = IsTicked(Setup.fullCompanyBox);
    options.components.hdMovies = IsTicked(Setup.moviesBox);
    options.components.hdTextures = IsTicked(Setup.texturesBox);
    options.mode = mode;

    Setup.busy = true;
    RefreshState();
    SetWindowTextW(Setup.logPane, L"");
    if (StartWorker(options)) return;

    // Nothing has happened to the folder: say so and go back to idle.
    Setup.busy = false;
    RefreshState();
    AppendLogText(L"error: the run could not be started (no worker thread)\r\n");
    MessageBoxW(Setup.mainWindow, L"The run could not be started. Nothing was changed.",
                mode == RunMode::Uninstall ? L"Uninstall" : L"Installation failed", MB_ICONWARNING | MB_OK);
}

ResultMessage RunResultMessage(RunResult result, RunMode mode, bool vt5Controls, bool fullCompany, bool moviesShown) {
    if (mode == RunMode::Uninstall) {
        if (result == RunResult::Success) return {L"Uninstall", L"The patch was removed.", MB_ICONINFORMATION};
        return {L"Uninstall", L"Uninstall did not complete. See the log for details.", MB_ICONWARNING};
    }
    switch (result) {
        case RunResult::Success: break;
        case RunResult::GameRunning: return {L"Installation failed", L"Close Vanteon 4 and try again.", MB_ICONWARNING};
        case RunResult::UnsupportedInstall:
            return {L"Installation failed",
                    L"This is not an unmodified Vanteon 4: Hirelings 3.1c install. Nothing was changed.",
                    MB_ICONWARNING};
        default:
            return {L"Installation failed", L"See the log for details. Nothing was left half installed.",
                    MB_ICONWARNING};
    }
    std::wstring text =
        L"The patch is installed.\n\n"
        L"\u2022 Windowed / borderless: Options > Video > Windowed (Alt+Enter switches)\n"
        L"\u2022 Direct3D 11 with per-pixel lighting and the upscaled textures: Ctrl+F10 in a mission switches "
        L"the new look off and back on\n"
        L"\u2022 Throttle Decay: Options > Game (off until you turn it on)";
    if (vt5Controls)
        text +=
            L"\n\u2022 Vanteon 5-style controls: new pilots get them automatically; for an existing pilot "
            L"press DEFAULT in Options > Controls, then OK";
    if (fullCompany)
        text +=
            L"\n\u2022 Full company: campaign missions with lancemates take up to 7; the Secondary Lance "
            L"needs a lance commander";
    if (moviesShown)
        text += L"\n\u2022 Upscaled movies: the intros, campaign movies and menu loops play in high resolution";
    text += L"\n\nPress Play to start the game.";
    return {L"Installed", text, MB_ICONINFORMATION};
}

void ShowRunResult(RunResult result, RunMode mode) {
    Setup.busy = false;
    RefreshState();
    // After the refresh the checkboxes show what the folder's files now say.
    const ResultMessage message = RunResultMessage(result, mode, IsTicked(Setup.vt5Box), IsTicked(Setup.fullCompanyBox),
                                                   Setup.moviesPresent && IsTicked(Setup.moviesBox));
    MessageBoxW(Setup.mainWindow, message.text.c_str(), message.caption.c_str(), message.icon | MB_OK);
}

}  // namespace vt4::ui
