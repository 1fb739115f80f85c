// Runs on a worker thread, their output in the log pane.
#pragma once

#include <mutex>
#include <string>

#include "core/progress_text.h"
#include "core/run_events.h"
#include "core/types.h"

namespace vt4::ui {

// Starts one detached worker thread that runs the install or uninstall run of
// `options` and posts WM_RUN_DONE. False when the thread could not start.
bool StartWorker(const InstallOptions& options);

// The run log's sink: posts a CR LF copy of `text` to the main window.
int PostLogText(const wchar_t* text);

// The run's events in the window: every message through PostLogText, cut as
// a sink's are; no question is ever answered yes (the window asks its own
// before the run); the progress of a long step posted as WM_RUN_PROGRESS at
// most ten times a second, its last report always, and its end.
class WindowEvents : public SinkEvents {
public:
    WindowEvents() : SinkEvents(PostLogText) {}
    void Progress(const ProgressEvent& event) override;

private:
    std::mutex lock_;  // the texture decoders report from their threads
    ProgressClock clock_;
    bool posted_ = false;
    ProgressClock::Clock::time_point lastPost_;
};

// Every LF becomes CR LF; everything else is copied.
std::wstring ToCrLf(const wchar_t* text);

// Appends `text` at the end of the log pane (window thread).
void AppendLogText(const wchar_t* text);

}  // namespace vt4::ui
