/*
 * Keeps texture paths taken from a bundle or a list inside the two texture folders, and turns an
 * allowed one into the backslash form the game folder uses.
 */
#include "media/texture_paths.h"

#include <algorithm>

#include "core/paths.h"
#include "core/text.h"

namespace vt4 {

bool IsAllowedTexturePath(std::string_view path) {
    if (path.empty() || path.size() > 200 || path.back() == '/') return false;
    if (path.rfind("vt4patch-hd-textures/", 0) != 0 && path.rfind("vt4patch-hd-normals/", 0) != 0) return false;
    for (const std::string_view bad : {"..", ":", "\\", "//"})
        if (path.find(bad) != std::string_view::npos) return false;
    // The cast keeps UTF-8 bytes from 0x80 up, negative where char is signed, from counting as
    // control characters.
    for (const char c : path)
        if (static_cast<unsigned char>(c) < 0x20) return false;
    // No folder or file of the path may take a name of the patch's own.
    for (std::size_t start = 0; start < path.size();) {
        // After the last '/', find gives npos and min the path's size, so the loop ends.
        const std::size_t end = std::min(path.find('/', start), path.size());
        if (IsReservedName(path.substr(start, end - start))) return false;
        start = end + 1;
    }
    return true;
}

std::wstring TextureRelativePath(const std::string& path) {
    std::wstring relative = Utf8ToWide(path);
    for (wchar_t& c : relative)
        if (c == L'/') c = L'\\';
    return relative;
}

}  // namespace vt4
