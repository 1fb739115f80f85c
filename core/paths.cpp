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

bool ReplaceFileContents(const std::wstring& path, const void* data, std::size_t size) {
    const std::wstring temp = path + NewSuffix;
    if (platform::WriteWholeFile(temp, data, size) && platform::MoveFileTo(temp, path, true)) return true;
    platform::RemoveFile(temp);
    return false;
}

}  // namespace vt4
