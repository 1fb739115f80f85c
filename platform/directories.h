// Folders: making, removing and listing them.
#pragma once

#include <string>
#include <vector>

namespace vt4::platform {

// Makes one folder; its parent must exist. A mutating operation.
bool MakeDirectory(const std::wstring& path);
// Removes a folder only when it is empty. A mutating operation.
bool RemoveEmptyDirectory(const std::wstring& path);
// Makes the folder's own changes durable: the names made, renamed and
// deleted in it are on the disk when it returns, as they would be after a
// crash. Neither the files' bytes nor the folders below it are flushed.
bool FlushFolder(const std::wstring& path);

struct DirEntry {
    std::wstring name;
    bool isDirectory = false;
};

// The entries of a folder whose names match a pattern: `pattern` is the folder
// joined with a name holding '*' and '?'. Matching ignores ASCII letter case;
// "." and ".." are never listed. False when the folder cannot be listed or
// nothing matches.
bool ListDirectory(const std::wstring& pattern, std::vector<DirEntry>& entries);

}  // namespace vt4::platform
