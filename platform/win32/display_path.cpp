#include "platform/display_path.h"

namespace vt4::platform {

std::wstring DisplayPath(const std::wstring& path) { return path; }

}  // namespace vt4::platform
