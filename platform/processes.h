// The processes running on the machine and the threads it can run at once.
#pragma once

#include <string>

namespace vt4::platform {

// True when a running process has the executable name `exeName` (ASCII letter
// case ignored), wherever its file lies.
bool IsProcessRunning(const std::wstring& exeName);

// How many threads the machine runs at once; at least 1.
unsigned HardwareThreads();

}  // namespace vt4::platform
