#include "ui/worker.h"

#include <windows.h>
#include <objbase.h>

#include <cstdlib>
#include <cwchar>
#include <memory>

#include "install/install_run.h"
#include "ui/setup_ids.h"
#include "ui/setup_state.h"
#include "uninstall/uninstall_run.h"

namespace vt4::ui {
namespace {

DWORD WINAPI RunWorker(void* parameter) {
    std::unique_ptr<InstallOptions> options(static_cast<InstallOptions*>(parameter));
    // The shortcut step of an install run uses COM objects.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // The window has asked its questions already: the runs never ask.
    WindowEvents events;
    RunControls controls;
    controls.assumeYes = true;
    controls.events = &events;
    const RunResult result = options->mode == RunMode::Install
                                 ? RunInstall(options->gameDir, options->components, controls)
                                 : RunUninstall(options->gameDir, controls);
    if (SUCCEEDED(com)) CoUninitialize();
    PostMessageW(Setup.mainWindow, WM_RUN_DONE, static_cast<WPARAM>(result), static_cast<LPARAM>(options->mode));
    return 0;
}

}  // namespace

bool StartWorker(const InstallOptions& options) {
    auto owned = std::make_unique<InstallOptions>(options);
    HANDLE thread = CreateThread(nullptr, 0, RunWorker, owned.get(), 0, nullptr);
    if (!thread) return false;
    owned.release();  // the worker frees it
    CloseHandle(thread);
    return true;
}

std::wstring ToCrLf(const wchar_t* text) {
    std::wstring out;
    for (const wchar_t* c = text; *c; ++c) {
        if (*c == L'\n') out += L'\r';
        out += *c;
    }
    return out;
}

int PostLogText(const wchar_t* text) {
    wchar_t* copy = _wcsdup(ToCrLf(text).c_str());
    if (!copy) return 0;
    if (!PostMessageW(Setup.mainWindow, WM_LOG_TEXT, 0, reinterpret_cast<LPARAM>(copy))) {
        std::free(copy);  // nobody else will
        return 0;
    }
    return 1;
}

void WindowEvents::Progress(const ProgressEvent& event) {
    std::lock_guard<std::mutex> guard(lock_);
    if (event.kind == ProgressKind::Finish) {
        if (posted_) PostMessageW(Setup.mainWindow, WM_RUN_PROGRESS, 0, 0);
        posted_ = false;
        return;
    }
    const ProgressClock::Clock::time_point now = ProgressClock::Clock::now();
    const std::wstring text = ProgressText(event, clock_.Seconds(event, now));
    if (text.empty()) return;
    constexpr auto kEvery = std::chrono::milliseconds(100);
    if (posted_ && now - lastPost_ < kEvery && !ProgressComplete(event)) return;
    wchar_t* copy = _wcsdup(text.c_str());
    if (!copy) return;
    if (!PostMessageW(Setup.mainWindow, WM_RUN_PROGRESS, ProgressPercent(event), reinterpret_cast<LPARAM>(copy))) {
        std::free(copy);
        return;
    }
    posted_ = true;
    lastPost_ = now;
}

void AppendLogText(const wchar_t* text) {
    const int length = GetWindowTextLengthW(Setup.logPane);
    SendMessageW(Setup.logPane, EM_SETSEL, length, length);
    SendMessageW(Setup.logPane, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text));
}

}  // namespace vt4::ui
