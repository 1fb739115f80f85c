// Runs on a worker thread, their output in the log pane.
#pragma once

#include <string>

#include "core/types.h"

namespace vt4::ui {

// Starts one detached worker thread that runs the install or uninstall run of
// `options` and posts WM_RUN_DONE. False when the thread could not start.
bool StartWorker(const InstallOptions& options);

// The run log's sink: posts a CR LF copy of `text` to the main window.
int PostLogText(const wchar_t* text);

// Every LF becomes CR LF; everything else is copied.
std::wstring ToCrLf(const wchar_t* text);

// Appends `text` at the end of the log pane (window thread).
void AppendLogText(const wchar_t* text);

}  // namespace vt4::ui
