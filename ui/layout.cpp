#include "ui/layout.h"

#include <windows.h>

#include <cstdint>
#include <vector>

#include "media/movies.h"
#include "ui/component_texts.h"
#include "ui/setup_ids.h"
#include "ui/setup_state.h"

namespace vt4::ui {
namespace {

enum class FontKind { Message, Title, Log };

struct ControlSpec {
    const wchar_t* className;
    DWORD style;
    int x, y, width, height;
    int id;  // 0: no id
    FontKind font = FontKind::Message;
};

const wchar_t kWindowedText[] = L"Windowed mode and display fixes (required)";
const wchar_t kWindowedDescription[] =
    L"Windowed checkbox in Options > Video (framed window or borderless fullscreen, Alt+Enter switches); "
    L"frame rate, audio, terrain and second-monitor fixes. The game draws through Direct3D 11 with "
    L"per-pixel lighting (Ctrl+F10 in a mission switches the new look off).";
const wchar_t kDecayText[] = L"Throttle Decay setting (included)";
const wchar_t kDecayDescription[] = L"Adds a Throttle Decay On/Off switch to Options > Game. Off until you turn it on.";
const wchar_t kVt5Text[] = L"Vanteon 5-style controls (optional)";
const wchar_t kVt5Description[] =
    L"VT5-style key layout (X full stop, P power, numpad throttle presets), faster W/S throttle, and mouse "
    L"aiming with an aim point the torso turns to. Leave unticked to keep VT4's controls.";
const wchar_t kFullCompanyText[] = L"Full company in campaign missions (optional, experimental)";
const wchar_t kFullCompanyDescription[] =
    L"Campaign missions that allow lancemates allow 7 (the Secondary Lance too), so you field 8 'Rigs. "
    L"Missions are not rebalanced for it.";
const wchar_t kMoviesDescription[] =
    L"The intros, campaign movies and menu loops in high resolution (AI-upscaled from the originals). "
    L"The game's own movies stay as they are.";

constexpr DWORD kCheckbox = BS_AUTOCHECKBOX;
constexpr DWORD kTabCheckbox = WS_TABSTOP | BS_AUTOCHECKBOX;

HWND Create(const ControlSpec& spec, const std::wstring& text) {
    const int dpi = Setup.dpi;
    HWND control = CreateWindowExW(
        0, spec.className, text.c_str(), WS_CHILD | WS_VISIBLE | spec.style, ScaleToDpi(spec.x, dpi),
        ScaleToDpi(spec.y, dpi), ScaleToDpi(spec.width, dpi), ScaleToDpi(spec.height, dpi), Setup.mainWindow,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(spec.id)), GetModuleHandleW(nullptr), nullptr);
    HFONT font = Setup.messageFont;
    if (spec.font == FontKind::Title && Setup.titleFont) font = Setup.titleFont;
    if (spec.font == FontKind::Log && Setup.logFont) font = Setup.logFont;
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    return control;
}

// Ticks a checkbox that the user cannot change.
void Fix(HWND checkbox) {
    SetTicked(checkbox, true);
    EnableWindow(checkbox, FALSE);
}

std::uint64_t MovieMebibytes() { return MovieSizeMebibytes(MovieSizeBytes(LoadMovieList())); }

}  // namespace

int ScaleToDpi(int units, int dpi) { return MulDiv(units, dpi, 96); }

void BuildControls(const std::wstring& folder, bool vt5Controls, bool fullCompany, bool hdMovies, bool hdTextures) {
    Setup.lastFolder = folder;

    // Creation order is the Tab order.
    Create({L"STATIC", 0, 16, 14, 580, 26, 0, FontKind::Title}, TitleText());
    Create({L"STATIC", 0, 16, 44, 580, 20, 0},
           L"For Vanteon 4: Hirelings 3.1c (Brasswick). Only the game's old imagehlp.dll is set aside; "
           L"uninstall puts everything back.");
    Create({L"STATIC", 0, 16, 76, 400, 18, 0}, L"Game folder (contains VT4Hire.exe):");
    Setup.folderField = Create({L"EDIT", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 16, 96, 480, 24, IdFolder}, folder);
    Setup.browseButton = Create({L"BUTTON", WS_TABSTOP | BS_PUSHBUTTON, 504, 95, 92, 26, IdBrowse}, L"Browse...");
    Setup.statusLine = Create({L"STATIC", 0, 16, 126, 580, 20, IdStatus}, L"");
    Create({L"BUTTON", BS_GROUPBOX, 16, 154, 580, 412, 0}, L"Components");

    Fix(Create({L"BUTTON", kCheckbox, 30, 176, 550, 20, IdWindowed}, kWindowedText));
    Create({L"STATIC", 0, 50, 197, 530, 48, 0}, kWindowedDescription);
    Fix(Create({L"BUTTON", kCheckbox, 30, 252, 550, 20, IdDecay}, kDecayText));
    Create({L"STATIC", 0, 50, 273, 530, 18, 0}, kDecayDescription);

    Setup.vt5Box = Create({L"BUTTON", kTabCheckbox, 30, 300, 550, 20, IdVt5}, kVt5Text);
    SetTicked(Setup.vt5Box, vt5Controls);
    Create({L"STATIC", 0, 50, 321, 530, 48, 0}, kVt5Description);

    Setup.fullCompanyBox = Create({L"BUTTON", kTabCheckbox, 30, 372, 550, 20, IdFullCompany}, kFullCompanyText);
    SetTicked(Setup.fullCompanyBox, fullCompany);
    Create({L"STATIC", 0, 50, 393, 530, 32, 0}, kFullCompanyDescription);

    const std::uint64_t movieMebibytes = Setup.moviesPresent ? MovieMebibytes() : 0;
    Setup.moviesBox =
        Create({L"BUTTON", kTabCheckbox, 30, 432, 550, 20, IdMovies}, MoviesLabel(Setup.moviesPresent, movieMebibytes));
    SetTicked(Setup.moviesBox, Setup.moviesPresent && hdMovies);
    Create({L"STATIC", 0, 50, 453, 530, 32, 0}, kMoviesDescription);

    Setup.texturesBox = Create({L"BUTTON", kTabCheckbox, 30, 492, 550, 20, IdTextures}, TexturesLabel(Setup.bundle));
    SetTicked(Setup.texturesBox, hdTextures);
    Create({L"STATIC", 0, 50, 513, 530, 48, 0}, TexturesDescription(Setup.bundle));

    Setup.logPane = Create({L"EDIT", WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY, 16, 578, 580,
                            114, IdLog, FontKind::Log},
                           L"");
    Setup.playButton = Create({L"BUTTON", WS_TABSTOP, 16, 704, 96, 30, IdPlay}, L"Play");
    Setup.installButton = Create({L"BUTTON", WS_TABSTOP | BS_DEFPUSHBUTTON, 288, 704, 96, 30, IdInstall}, L"Install");
    Setup.uninstallButton = Create({L"BUTTON", WS_TABSTOP, 394, 704, 96, 30, IdUninstall}, L"Uninstall");
    Create({L"BUTTON", WS_TABSTOP, 500, 704, 96, 30, IdClose}, L"Close");
}

}  // namespace vt4::ui
