// Files taken whole: what a path names, and reading, writing, copying, moving
// and removing a file in one call each.
//
// Paths are wide strings; '\' and '/' both separate folders, and names are
// matched without regard to ASCII letter case wherever the file system itself
// would not (as on Windows and in Wine prefixes). The platform's other headers
// take paths the same way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vt4::platform {

using Bytes = std::vector<unsigned char>;

enum class PathKind { Missing, File, Directory };

// What the path is; Missing when it cannot be examined.
PathKind GetPathKind(const std::wstring& path);

// The name itself is a symbolic link (on Windows any reparse point, a junction
// too), whatever it leads to.
bool IsLink(const std::wstring& path);

// Largest file the whole-file reader accepts.
inline constexpr std::uint64_t kMaxWholeFileBytes = 2147483647;

// Reads an existing file whole, while others may read and write it too. Fails
// for files above `maxBytes` (at most kMaxWholeFileBytes), when the buffer
// cannot be allocated, and when the file ends before its size says; an empty
// file is an empty buffer. `out` is only replaced on success.
bool ReadWholeFile(const std::wstring& path, Bytes& out, std::uint64_t maxBytes = kMaxWholeFileBytes);

// The size of an existing file; false when it cannot be examined or is a folder.
bool FileSizeOf(const std::wstring& path, std::uint64_t& size);

// Creates or truncates the file, writes all of `data` and makes it durable
// before closing. Fails when any write fails; what was written up to then
// stays. A mutating operation.
bool WriteWholeFile(const std::wstring& path, const void* data, std::size_t size);

// The names of the temporary files CopyFileTo may make beside its target.
inline constexpr wchar_t CopyTempPattern[] = L".vt4copy-*";

// Copies `from` onto `to`. With `overwrite` an existing target is replaced
// whole, never left half-written; without it an existing target makes it
// fail. A mutating operation.
bool CopyFileTo(const std::wstring& from, const std::wstring& to, bool overwrite);

// Renames `from` to `to` durably. With `replace` an existing target is
// replaced; without it an existing target makes it fail. A mutating operation.
bool MoveFileTo(const std::wstring& from, const std::wstring& to, bool replace);

// Deletes a file. A mutating operation.
bool RemoveFile(const std::wstring& path);

}  // namespace vt4::platform
