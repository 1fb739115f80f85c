// The first lines of every run: the program, the run's name and the folder.
#pragma once

#include <string>

namespace vt4 {

// "vt4patch <version> - <run>", "Install: <folder>", then `foundNote` on a
// line of its own when it is not empty, and a blank line.
void PrintRunHeader(const wchar_t* run, const std::wstring& gameDir, const std::wstring& foundNote);

}  // namespace vt4
