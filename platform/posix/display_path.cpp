#include "platform/display_path.h"

namespace vt4::platform {

std::wstring DisplayPath(const std::wstring& path) {
    std::wstring shown = path;
    for (wchar_t& c : shown)
        if (c == L'\\') c = L'/';
    return shown;
}

}  // namespace vt4::platform
