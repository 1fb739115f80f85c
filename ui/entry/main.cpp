// VT4Hire-ModernizationPatch-Setup: the setup program's entry. Start-up, the
// window and its message loop.
#include <windows.h>
#include <commctrl.h>
#include <objbase.h>

#include <string>

#include "media/movies.h"
#include "platform/dll_search.h"
#include "platform/redirection_guard.h"
#include "ui/command_line.h"
#include "ui/game_folder.h"
#include "ui/layout.h"
#include "ui/refresh.h"
#include "ui/setup_ids.h"
#include "ui/setup_state.h"
#include "ui/startup.h"
#include "ui/texture_offer.h"
#include "ui/window_proc.h"
#include "ui/worker.h"

namespace {

using namespace vt4::ui;

constexpr DWORD kWindowStyle = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

void CreateFonts() {
    NONCLIENTMETRICSW metrics = {};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, metrics.cbSize, &metrics, 0);
    LOGFONTW font = metrics.lfMessageFont;
    Setup.messageFont = CreateFontIndirectW(&font);
    font.lfHeight = -MulDiv(14, Setup.dpi, 72);
    font.lfWeight = 600;
    Setup.titleFont = CreateFontIndirectW(&font);
    font = metrics.lfMessageFont;
    lstrcpynW(font.lfFaceName, L"Consolas", LF_FACESIZE);
    Setup.logFont = CreateFontIndirectW(&font);
}

int ScreenDpi() {
    HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen) ReleaseDC(nullptr, screen);
    return dpi;
}

// Start-up cannot go on without its window: say why and end.
int FailStartup(const wchar_t* what) {
    MessageBoxW(nullptr, what, WindowTitle, MB_ICONERROR | MB_OK);
    CoUninitialize();
    return 1;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int showCommand) {
    // Before anything loads a library: the program is started from Downloads
    // and may run with administrator rights, so no library beside it counts.
    vt4::platform::RestrictDllSearch();
    // Junctions and links planted by users without administrator rights are
    // refused wherever Windows has the guard (not on older systems, nor Wine).
    vt4::platform::TurnOnRedirectionGuard();
    SetProcessDPIAware();
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);

    const CommandLineChoices given = ReadProcessCommandLine();
    Setup.bundle = FindTextureOffer(ModuleDirectory());
    const StartupChoices choices = ResolveStartupChoices(given, Setup.bundle);
    Setup.moviesPresent = !vt4::LoadMovieList().empty();
    Setup.dpi = ScreenDpi();
    CreateFonts();

    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = MainWindowProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(SetupIconId));
    if (!windowClass.hIcon) windowClass.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
    windowClass.lpszClassName = WindowClassName;
    if (!RegisterClassExW(&windowClass))
        return FailStartup(L"The setup window could not be registered (RegisterClassExW failed).");

    RECT frame = {0, 0, ScaleToDpi(ClientWidthUnits, Setup.dpi), ScaleToDpi(ClientHeightUnits, Setup.dpi)};
    AdjustWindowRectEx(&frame, kWindowStyle, FALSE, 0);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    const int x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    const int y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    Setup.mainWindow = CreateWindowExW(0, WindowClassName, WindowTitle, kWindowStyle, x, y, width, height, nullptr,
                                       nullptr, instance, nullptr);
    if (!Setup.mainWindow) return FailStartup(L"The setup window could not be created (CreateWindowExW failed).");

    BuildControls(choices.folder, choices.vt5Controls, choices.fullCompany, choices.hdMovies, choices.hdTextures);
    RefreshState();
    ShowWindow(Setup.mainWindow, showCommand);
    UpdateWindow(Setup.mainWindow);

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (IsDialogMessageW(Setup.mainWindow, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    CoUninitialize();
    return 0;
}
