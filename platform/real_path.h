// The one spelling of a folder that every route to it shares, so that a folder
// reached through two links (Steam's ~/.steam/steam and ~/.local/share/Steam)
// counts once.
#pragma once

#include <string>

namespace vt4::platform {

// The absolute path of an existing file or folder with every link followed
// (POSIX: realpath(3) of the name the file system holds; Windows: the full
// path). False when it does not exist.
bool RealPath(const std::wstring& path, std::wstring& real);

}  // namespace vt4::platform
