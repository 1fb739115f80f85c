// The one spelling of a folder that every route to it shares, so that a folder
// reached through two links (Steam's ~/.steam/steam and ~/.local/share/Steam)
// counts once.
#pragma once

#include <string>

namespace vt4::platform {

// The absolute path of an existing file or folder, with '.' and '..' resolved
// and no trailing separator (a root keeps its own). On Linux every link in it
// is followed and each name is spelled as the file system holds it, letter
// case included, so that two routes to one folder give one path; on Windows
// the path is only made absolute, and a link in it stays. False when it does
// not exist.
bool RealPath(const std::wstring& path, std::wstring& real);

}  // namespace vt4::platform
