// What the setup window must show, written down independently of its code.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace vt4::window_test {

enum Id : int {
    Folder = 100,
    Browse = 101,
    Status = 102,
    Windowed = 103,
    Decay = 104,
    Vt5 = 105,
    FullCompany = 106,
    Log = 107,
    Install = 108,
    Uninstall = 109,
    Close = 110,
    Movies = 111,
    Play = 112,
    Textures = 113,
};

inline const std::wstring kChooseFolder = L"Choose the folder that contains VT4Hire.exe.";
inline const std::wstring kNoGame = L"VT4Hire.exe was not found in this folder.";
inline const std::wstring kWrongBuild = L"This VT4Hire.exe is not the supported 3.1c version (51.03.01.0030).";
inline const std::wstring kFound = L"\u2714  Vanteon 4: Hirelings 3.1c found.";
inline const std::wstring kInstalled = L"\u2714  Vanteon 4: Hirelings 3.1c - the patch is installed.";
inline const std::wstring kCutShort = L"An earlier run was cut short; Install, Update or Uninstall undoes it first.";

struct ExpectedControl {
    const wchar_t* className;
    std::wstring text;  // as created
    DWORD style;        // the style bits checked, besides child and visible
    int x, y, width, height;
    int id;  // 0: none
};

// Every child control in creation order, at 96 dpi.
std::vector<ExpectedControl> ExpectedLayout();

// The style bits ExpectedControl::style is compared on.
inline constexpr DWORD kCheckedStyleBits = WS_TABSTOP | WS_BORDER | WS_VSCROLL | 0xFFFF;

}  // namespace vt4::window_test
