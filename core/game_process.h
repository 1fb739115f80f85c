// Whether the game is running: neither run changes a folder while it is.
#pragma once

namespace vt4 {

// True when a process named VT4Hire.exe (any letter case) is running.
bool IsGameRunning();

}  // namespace vt4
