// Paths as the person at this machine writes them.
#pragma once

#include <string>

namespace vt4::platform {

// The path with the system's own separator: '/' on Linux, where the program
// joins names with '\' as on Windows; unchanged on Windows.
std::wstring DisplayPath(const std::wstring& path);

}  // namespace vt4::platform
