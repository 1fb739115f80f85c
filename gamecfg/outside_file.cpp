#include "gamecfg/outside_file.h"

#include "core/paths.h"
#include "platform/directories.h"
#include "platform/whole_files.h"

namespace vt4 {

bool ReplaceOutsideFile(const std::wstring& path, const void* data, std::size_t size, bool* moved) {
    return ReplaceFileContents(path, data, size, moved);
}

bool CopyOutsideFile(const std::wstring& from, const std::wstring& to, bool overwrite) {
    return platform::CopyFileTo(from, to, overwrite);
}

bool RemoveOutsideFile(const std::wstring& path) { return platform::RemoveFile(path); }

bool RemoveEmptyOutsideFolder(const std::wstring& path) { return platform::RemoveEmptyDirectory(path); }

}  // namespace vt4
