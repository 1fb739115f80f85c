// The processes running on the machine and the threads it can run at once.
#pragma once

#include <string>

namespace vt4::platform {

// True when a running process has the executable name `exeName` (ASCII letter
// case ignored), wherever its file lies.
bool IsProcessRunning(const std::wstring& exeName);

// Ends the process at once with `code`, as a kill would: no stream is
// flushed, no destructor runs, nothing waits. Only the crash tests use it.
[[noreturn]] void EndProcessNow(int code);

// How many threads the machine runs at once; at least 1.
unsigned HardwareThreads();

}  // namespace vt4::platform
