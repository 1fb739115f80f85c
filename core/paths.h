// Paths inside the game folder and the checks on them.
#pragma once

#include <string>

#include "core/file_names.h"

namespace vt4 {

// Joins a folder and a relative name with one backslash, unless the folder is
// empty or already ends with a backslash or a slash.
std::wstring JoinPath(const std::wstring& folder, const std::wstring& name);

// The path's attributes can be read and are not a directory's.
bool IsFile(const std::wstring& path);
// The path's attributes can be read and are a directory's.
bool IsDirectory(const std::wstring& path);

// Replaces `path` with `size` bytes: they are written to the path with
// ".vt4patch-new" appended, which is then moved onto the path with
// replace-existing and write-through. On failure the temporary file is
// deleted and the path is as it was, unless the move took place and only the
// flush after it failed: `moved` (when given) says whether the path now holds
// the new bytes, whatever the result.
bool ReplaceFileContents(const std::wstring& path, const void* data, std::size_t size, bool* moved = nullptr);

}  // namespace vt4
