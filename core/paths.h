// Paths inside the game folder and the checks on them.
#pragma once

#include <string>

namespace vt4 {

// Joins a folder and a relative name with one backslash, unless the folder is
// empty or already ends with a backslash or a slash.
std::wstring JoinPath(const std::wstring& folder, const std::wstring& name);

// The path's attributes can be read and are not a directory's.
bool IsFile(const std::wstring& path);
// The path's attributes can be read and are a directory's.
bool IsDirectory(const std::wstring& path);

// Name suffixes of the files the patch keeps beside the game's own.
inline constexpr wchar_t NewSuffix[] = L".vt4patch-new";
inline constexpr wchar_t BackupSuffix[] = L".vt4patch-backup";
inline constexpr wchar_t DisabledSuffix[] = L".vt4patch-disabled";

// Replaces `path` with `size` bytes: they are written to the path with
// ".vt4patch-new" appended, which is then moved onto the path with
// replace-existing and write-through. On failure the temporary file is
// deleted and the path is as it was.
bool ReplaceFileContents(const std::wstring& path, const void* data, std::size_t size);

}  // namespace vt4
