#include "platform/real_path.h"

#include "platform/locations.h"
#include "platform/whole_files.h"

namespace vt4::platform {

bool RealPath(const std::wstring& path, std::wstring& real) {
    if (GetPathKind(path) == PathKind::Missing) return false;
    std::wstring full;
    if (!FullPath(path, full)) return false;
    // GetFullPathNameW keeps a trailing separator; a drive root keeps its own.
    while (full.size() > 3 && (full.back() == L'\\' || full.back() == L'/')) full.pop_back();
    real = std::move(full);
    return true;
}

}  // namespace vt4::platform
