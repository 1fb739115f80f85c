// Turning the program's wide paths into the names the file system holds.
#pragma once

#include <string>
#include <string_view>

namespace vt4::platform::posix {

// The UTF-8 spelling of `path` with every '\' turned into '/'.
std::string NativeSpelling(const std::wstring& path);

// The path as the file system holds it. When the path exists as spelled it is
// returned as spelled; otherwise every component is looked up in its folder
// without regard to ASCII letter case (the exact spelling wins when both exist).
// From the first component that matches nothing on, the rest keeps the spelling
// given, so a new file gets the name the caller chose inside the folders found.
std::string ResolvePath(const std::wstring& path);

// The entry of the folder `folder` that equals `name` ignoring ASCII case;
// the smallest in byte order when several do. Looked up through the folder
// name cache while one lives.
bool FindIgnoringCase(const std::string& folder, const std::string& name, std::string& found);

// The folder part of a native path ("." when it has none, "/" for the root).
std::string ParentFolder(const std::string& native);

// Tells the folder name cache (see platform/name_cache.h) that the entry at
// `native` may have appeared or gone; a no-op while no cache lives.
void NoteNameChanged(const std::string& native);

// How many names the folder name cache holds, counting each folder as one
// more, and the most it keeps beyond the one folder scanned last.
std::size_t CachedFolderNames();
std::size_t CachedFolderNamesLimit();

}  // namespace vt4::platform::posix
