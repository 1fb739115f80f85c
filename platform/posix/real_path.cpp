#include "platform/real_path.h"

#include <limits.h>
#include <stdlib.h>

#include "platform/text.h"
#include "platform/posix/path_resolve.h"

namespace vt4::platform {

bool RealPath(const std::wstring& path, std::wstring& real) {
    if (path.empty()) return false;
    char* resolved = ::realpath(posix::ResolvePath(path).c_str(), nullptr);
    if (!resolved) return false;
    real = Utf8ToWide(resolved);
    ::free(resolved);
    return true;
}

}  // namespace vt4::platform
