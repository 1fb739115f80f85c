// The files outside the game folder that the patch changes: a Wine prefix's
// user.reg and, below Program Files, the VirtualStore's copy of options.ini
// and the hook's files there. No folder the run holds contains them, so they
// are changed by their paths, here and nowhere else, through the platform's
// table of operations (so that the fault and power-cut sweeps reach them).
#pragma once

#include <cstddef>
#include <string>

namespace vt4 {

// Replaces the file with `size` bytes: they are written to the path with
// ".vt4patch-new" appended, created new, which is then moved onto the path
// with replace-existing and write-through. On failure the new file is deleted
// and the path is as it was, unless the move took place and only the flush
// after it failed: `moved` (when given) says whether the path now holds the
// new bytes, whatever the result.
bool ReplaceOutsideFile(const std::wstring& path, const void* data, std::size_t size, bool* moved = nullptr);
// Copies `from` to `to`; an existing `to` is replaced only with `overwrite`.
bool CopyOutsideFile(const std::wstring& from, const std::wstring& to, bool overwrite);
// Deletes the file.
bool RemoveOutsideFile(const std::wstring& path);
// Removes the folder when it is empty.
bool RemoveEmptyOutsideFolder(const std::wstring& path);

}  // namespace vt4
