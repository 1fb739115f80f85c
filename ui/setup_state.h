// The setup window's state. There is one main window per process, so this is
// one process-wide value, read and written on the window thread only.
#pragma once

#include <windows.h>

#include <string>

#include "ui/texture_offer.h"

namespace vt4::ui {

struct SetupWindowState {
    HWND mainWindow = nullptr;
    int dpi = 96;  // the screen's vertical pixels per logical inch
    HFONT messageFont = nullptr;
    HFONT titleFont = nullptr;
    HFONT logFont = nullptr;
    TextureOffer bundle;         // found next to the program at start-up
    bool moviesPresent = false;  // the embedded movie list has a row
    std::wstring lastFolder;     // the folder the checkboxes were last set for
    bool busy = false;           // a run is active
    bool exeSupported = false;   // the folder holds the supported VT4Hire.exe
    bool installed = false;      // ... and an install record

    HWND folderField = nullptr;
    HWND browseButton = nullptr;
    HWND statusLine = nullptr;
    HWND vt5Box = nullptr;
    HWND fullCompanyBox = nullptr;
    HWND moviesBox = nullptr;
    HWND texturesBox = nullptr;
    HWND logPane = nullptr;
    HWND playButton = nullptr;
    HWND installButton = nullptr;
    HWND uninstallButton = nullptr;
};

extern SetupWindowState Setup;

// True when the checkbox reports the checked state.
bool IsTicked(HWND checkbox);
void SetTicked(HWND checkbox, bool ticked);

}  // namespace vt4::ui
