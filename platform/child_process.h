// Starting a program and waiting for it to end: only the crash tests use it,
// to run a setup run in a process of its own that can die half-way. Linked
// with the fault switch (platform/testing), never into the program.
#pragma once

#include <string>
#include <vector>

namespace vt4::platform {

// Runs `program` with `arguments`, its output thrown away, and waits for it.
// False when it could not be started; otherwise `exitCode` is its exit
// status (-1 when a signal ended it).
bool RunChildProcess(const std::wstring& program, const std::vector<std::wstring>& arguments, int& exitCode);

}  // namespace vt4::platform
