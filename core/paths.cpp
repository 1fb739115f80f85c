#include "core/paths.h"

#include "platform/files.h"

namespace vt4 {

std::wstring JoinPath(const std::wstring& folder, const std::wstring& name) {
    if (folder.empty() || folder.back() == L'\\' || folder.back() == L'/') return folder + name;
    return folder + L'\\' + name;
}

bool IsFile(const std::wstring& path) { return platform::GetPathKind(path) == platform::PathKind::File; }

bool IsDirectory(const std::wstring& path) {
    return platform::GetPathKind(path) == platform::PathKind::Directory;
}

bool ReplaceFileContents(const std::wstring& path, const void* data, std::size_t size, bool* moved) {
    const std::wstring temp = path + NewSuffix;
    if (moved) *moved = false;
    if (!platform::WriteWholeFile(temp, data, size)) {
        platform::RemoveFile(temp);
        return false;
    }
    if (platform::MoveFileTo(temp, path, true)) {
        if (moved) *moved = true;
        return true;
    }
    // A move whose flush failed has still taken place: the temporary name is gone.
    if (platform::GetPathKind(temp) == platform::PathKind::Missing) {
        if (moved) *moved = true;
        return false;
    }
    platform::RemoveFile(temp);
    return false;
}

}  // namespace vt4
