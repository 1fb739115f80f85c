#include "gamecfg/outside_file.h"

#include "core/file_names.h"
#include "core/paths.h"
#include "platform/directories.h"
#include "platform/new_files.h"
#include "platform/whole_files.h"

namespace vt4 {

bool ReplaceOutsideFile(const std::wstring& path, const void* data, std::size_t size, bool* moved) {
    const std::wstring temp = path + NewSuffix;
    if (moved) *moved = false;
    try {
        // Created new: a leftover of a run that was cut short, or a link
        // planted under the temporary name, must not receive the bytes.
        if (!platform::WriteNewFile(temp, data, size)) {
            platform::RemoveFile(temp);
            return false;
        }
        if (platform::MoveFileTo(temp, path, true)) {
            if (moved) *moved = true;
            return true;
        }
    } catch (...) {
        // An allocation failure on the way fails the run; the temporary file
        // must not outlive it.
        platform::RemoveFile(temp);
        throw;
    }
    // A move whose flush failed has still taken place: the temporary name is gone.
    if (platform::GetPathKind(temp) == platform::PathKind::Missing) {
        if (moved) *moved = true;
        return false;
    }
    platform::RemoveFile(temp);
    return false;
}

bool CopyOutsideFile(const std::wstring& from, const std::wstring& to, bool overwrite) {
    return platform::CopyFileTo(from, to, overwrite);
}

bool RemoveOutsideFile(const std::wstring& path) { return platform::RemoveFile(path); }

bool RemoveEmptyOutsideFolder(const std::wstring& path) { return platform::RemoveEmptyDirectory(path); }

}  // namespace vt4
