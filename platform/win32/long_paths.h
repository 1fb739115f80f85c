// Paths as the system takes them: a game in a deep library folder
// (C:\Users\<name>\Games\...\steamapps\common\...) plus the texture entries'
// own folders passes the classic limit of 260 characters.
#pragma once

#include <string>

namespace vt4::platform::win32 {

// `path` as it is when it is shorter than the classic limit (less the room
// CreateDirectoryW keeps for a file name); otherwise made absolute
// (GetFullPathNameW, which also turns '/' into '\') and handed over in the
// "\\?\" form, "\\?\UNC\server\share\..." for a network path, which the
// system takes up to 32,767 characters. A path already in that form stays.
std::wstring SystemPath(const std::wstring& path);

// Whether a failure with `error` on `path` is the path's length: the system
// refused a path longer than the classic limit.
bool IsPathTooLong(const std::wstring& path, unsigned long error);

}  // namespace vt4::platform::win32
