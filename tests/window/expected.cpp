#include "tests/window/expected.h"

namespace vt4::window_test {

std::vector<ExpectedControl> ExpectedLayout() {
    const DWORD check = BS_AUTOCHECKBOX, tabCheck = WS_TABSTOP | BS_AUTOCHECKBOX;
    return {
        {L"Static", L"Vanteon 4 Hirelings Modernization Patch (3.0.0)", 0, 16, 14, 580, 26, 0},
        {L"Static",
         L"For Vanteon 4: Hirelings 3.1c (Brasswick). Only the game's old imagehlp.dll is set aside; uninstall puts "
         L"everything back.",
         0, 16, 44, 580, 20, 0},
        {L"Static", L"Game folder (contains VT4Hire.exe):", 0, 16, 76, 400, 18, 0},
        {L"Edit", L"", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 16, 96, 480, 24, Folder},
        {L"Button", L"Browse...", WS_TABSTOP | BS_PUSHBUTTON, 504, 95, 92, 26, Browse},
        {L"Static", L"", 0, 16, 126, 580, 20, Status},
        {L"Button", L"Components", BS_GROUPBOX, 16, 154, 580, 412, 0},
        {L"Button", L"Windowed mode and display fixes (required)", check, 30, 176, 550, 20, Windowed},
        {L"Static",
         L"Windowed checkbox in Options > Video (framed window or borderless fullscreen, Alt+Enter switches); frame "
         L"rate, audio, terrain and second-monitor fixes. The game draws through Direct3D 11 with per-pixel lighting "
         L"(Ctrl+F10 in a mission switches the new look off).",
         0, 50, 197, 530, 48, 0},
        {L"Button", L"Throttle Decay setting (included)", check, 30, 252, 550, 20, Decay},
        {L"Static", L"Adds a Throttle Decay On/Off switch to Options > Game. Off until you turn it on.", 0, 50, 273,
         530, 18, 0},
        {L"Button", L"Vanteon 5-style controls (optional)", tabCheck, 30, 300, 550, 20, Vt5},
        {L"Static",
         L"VT5-style key layout (X full stop, P power, numpad throttle presets), faster W/S throttle, and mouse aiming "
         L"with an aim point the torso turns to. Leave unticked to keep VT4's controls.",
         0, 50, 321, 530, 48, 0},
        {L"Button", L"Full company in campaign missions (optional, experimental)", tabCheck, 30, 372, 550, 20,
         FullCompany},
        {L"Static",
         L"Campaign missions that allow lancemates allow 7 (the Secondary Lance too), so you field 8 'Rigs. Missions "
         L"are not rebalanced for it.",
         0, 50, 393, 530, 32, 0},
        // The sample release's 21 movies are far below one MB.
        {L"Button", L"Upscaled movies (optional, 0 MB)", tabCheck, 30, 432, 550, 20, Movies},
        {L"Static",
         L"The intros, campaign movies and menu loops in high resolution (AI-upscaled from the originals). The game's "
         L"own movies stay as they are.",
         0, 50, 453, 530, 32, 0},
        {L"Button", L"Upscaled textures (bundle files not found)", tabCheck, 30, 492, 550, 20, Textures},
        {L"Static",
         L"To install them, put the release's VT4Hire-ModernizationPatch-Textures-*.vt4tex files next to this "
         L"installer and start it again.",
         0, 50, 513, 530, 48, 0},
        {L"Edit", L"", WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY, 16, 578, 580, 114, Log},
        {L"Button", L"Play", WS_TABSTOP | BS_PUSHBUTTON, 16, 704, 96, 30, Play},
        {L"Button", L"Install", WS_TABSTOP | BS_DEFPUSHBUTTON, 288, 704, 96, 30, Install},
        {L"Button", L"Uninstall", WS_TABSTOP | BS_PUSHBUTTON, 394, 704, 96, 30, Uninstall},
        {L"Button", L"Close", WS_TABSTOP | BS_PUSHBUTTON, 500, 704, 96, 30, Close},
    };
}

}  // namespace vt4::window_test
