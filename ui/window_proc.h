// The main window's procedure: the user's actions and the worker's messages.
#pragma once

#include <windows.h>

namespace vt4::ui {

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace vt4::ui
