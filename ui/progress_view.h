// The progress of a run's long step in the window: the log pane's last line,
// updated in place with the figures of the console's progress line, and the
// percentage in the window title and on the taskbar button (where the system
// has ITaskbarList3). Window thread only.
#pragma once

#include <string>

namespace vt4::ui {

// Shows `line` as the pane's last line and `percent` in the title and on the
// taskbar button; a line shown before is replaced.
void ShowProgress(const std::wstring& line, unsigned percent);

// Takes the progress line out of the pane and the percentage off the title
// and the button; the pane then holds the run's lines alone.
void EndProgress();

// Appends a run's text to the pane, keeping a progress line below it.
void AppendRunText(const wchar_t* text);

// The window title that shows `percent`.
std::wstring ProgressTitle(unsigned percent);

}  // namespace vt4::ui
