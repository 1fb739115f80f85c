// Starting a run from the window and telling the user how it ended.
#pragma once

#include <windows.h>

#include <string>

#include "core/types.h"

namespace vt4::ui {

// Install/Update (mode Install) or Uninstall pressed.
void StartRun(RunMode mode);

// WM_RUN_DONE: the controls come back and a message box reports the result.
void ShowRunResult(RunResult result, RunMode mode);

struct ResultMessage {
    std::wstring caption;
    std::wstring text;
    UINT icon = MB_ICONINFORMATION;
};

// The message box for a finished run. The three choices are the checkboxes
// after the run (the movies one only counts when the build has movies).
ResultMessage RunResultMessage(RunResult result, RunMode mode, bool vt5Controls, bool fullCompany, bool moviesShown);

}  // namespace vt4::ui
