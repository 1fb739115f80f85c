// Sample game folders for the window tests, and what the console front end
// of the same build does with them.
#pragma once

#include <string>

#include "tests/support/test_support.h"

namespace vt4::window_test {

// A fresh sample game folder `name` in the work folder (an old one goes).
std::wstring FreshGame(const std::wstring& name);
// An empty folder `name` in the work folder.
std::wstring EmptyFolder(const std::wstring& name);
// Makes the folder's VT4Hire.exe another build.
void ChangeExe(const std::wstring& folder);

// The console front end's output for `arguments`, LF line ends.
std::string RunConsole(const std::wstring& arguments);
// LF made CR LF, as the log pane shows it.
std::string WithCrLf(const std::string& text);

// The folder as a snapshot to compare runs by: the install record without its
// time stamp, and shortcuts only by their presence (they carry the target's
// file times).
test::Snapshot ComparableSnapshot(const std::wstring& folder);

}  // namespace vt4::window_test
