// The setup window's control ids, its private messages and its fixed names.
#pragma once

#include <windows.h>

namespace vt4::ui {

enum ControlId : int {
    IdFolder = 100,
    IdBrowse = 101,
    IdStatus = 102,
    IdWindowed = 103,
    IdDecay = 104,
    IdVt5 = 105,
    IdFullCompany = 106,
    IdLog = 107,
    IdInstall = 108,
    IdUninstall = 109,
    IdClose = 110,
    IdMovies = 111,
    IdPlay = 112,
    IdTextures = 113,
};

// lParam: a heap copy (_wcsdup) of one chunk of log text with CR LF line
// ends; the window frees it.
inline constexpr UINT WM_LOG_TEXT = WM_APP + 1;
// wParam: the run's RunResult; lParam: its RunMode.
inline constexpr UINT WM_RUN_DONE = WM_APP + 2;
// The progress of the run's long step. wParam: its percentage; lParam: a heap
// copy (_wcsdup) of the progress line, which the window frees, or null when
// the step has ended.
inline constexpr UINT WM_RUN_PROGRESS = WM_APP + 3;

// The folder field refreshes the window this long after its last change.
inline constexpr UINT_PTR RefreshTimerId = 1;
inline constexpr UINT RefreshDelayMs = 400;

inline constexpr wchar_t WindowClassName[] = L"VT4ModernizationPatchSetup";
inline constexpr wchar_t WindowTitle[] = L"Vanteon 4 Hirelings Modernization Patch";

// The program's own icon in its resources.
inline constexpr int SetupIconId = 1;

}  // namespace vt4::ui
