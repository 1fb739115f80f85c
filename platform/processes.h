// The processes running on the machine and the threads it can run at once.
#pragma once

#include <string>

namespace vt4::platform {

// True when a running process has the executable name `exeName` (ASCII letter
// case ignored), wherever its file lies.
bool IsProcessRunning(const std::wstring& exeName);

// How many threads the machine runs at once for this process; at least 1.
// On POSIX systems the CPUs that the calling thread's affinity mask allows
// (as a CPU affinity mask or a container's cpuset leaves the process) when
// they are fewer than the machine's hardware threads.
unsigned HardwareThreads();

}  // namespace vt4::platform
