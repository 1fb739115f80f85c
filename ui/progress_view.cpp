#include "ui/progress_view.h"

#include <windows.h>
#include <shobjidl.h>

#include "ui/setup_ids.h"
#include "ui/setup_state.h"
#include "ui/worker.h"

namespace vt4::ui {
namespace {

// Where the progress line starts in the pane's text; -1 while none is shown.
int g_lineStart = -1;
std::wstring g_line;

// The taskbar button's progress, made on first use; null where the system
// has none.
ITaskbarList3* g_taskbar = nullptr;
bool g_taskbarTried = false;

ITaskbarList3* Taskbar() {
    if (g_taskbarTried) return g_taskbar;
    g_taskbarTried = true;
    ITaskbarList3* taskbar = nullptr;
    if (FAILED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&taskbar))))
        return nullptr;
    if (FAILED(taskbar->HrInit())) {
        taskbar->Release();
        return nullptr;
    }
    g_taskbar = taskbar;
    return g_taskbar;
}

void ReplaceFrom(int start, const wchar_t* text) {
    const int length = GetWindowTextLengthW(Setup.logPane);
    SendMessageW(Setup.logPane, EM_SETSEL, start, length);
    SendMessageW(Setup.logPane, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text));
}

void TakeLineDown() {
    if (g_lineStart < 0) return;
    ReplaceFrom(g_lineStart, L"");
    g_lineStart = -1;
}

void PutLineUp() {
    g_lineStart = GetWindowTextLengthW(Setup.logPane);
    ReplaceFrom(g_lineStart, g_line.c_str());
}

}  // namespace

std::wstring ProgressTitle(unsigned percent) { return std::to_wstring(percent) + L"% - " + WindowTitle; }

void ShowProgress(const std::wstring& line, unsigned percent) {
    g_line = line;
    if (g_lineStart < 0) PutLineUp();
    else ReplaceFrom(g_lineStart, g_line.c_str());
    SetWindowTextW(Setup.mainWindow, ProgressTitle(percent).c_str());
    if (ITaskbarList3* taskbar = Taskbar()) {
        taskbar->SetProgressState(Setup.mainWindow, TBPF_NORMAL);
        taskbar->SetProgressValue(Setup.mainWindow, percent, 100);
    }
}

void EndProgress() {
    if (g_lineStart < 0) return;
    TakeLineDown();
    g_line.clear();
    SetWindowTextW(Setup.mainWindow, WindowTitle);
    if (ITaskbarList3* taskbar = Taskbar()) taskbar->SetProgressState(Setup.mainWindow, TBPF_NOPROGRESS);
}

void AppendRunText(const wchar_t* text) {
    if (g_lineStart < 0) {
        AppendLogText(text);
        return;
    }
    TakeLineDown();
    AppendLogText(text);
    PutLineUp();
}

}  // namespace vt4::ui
