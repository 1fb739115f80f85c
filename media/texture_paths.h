// The path rule for texture files: every path that comes from a bundle or
// from the installed texture list must pass it before a file is written or
// deleted, so that nothing outside the two texture folders can be touched.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vt4 {

// 1 to 200 bytes, not ending in '/', below "vt4patch-hd-textures/" or
// "vt4patch-hd-normals/", without "..", ":", '\', "//" or a byte below 0x20,
// and without a folder or file name the patch keeps for its own files
// (IsReservedName).
bool IsAllowedTexturePath(std::string_view path);

// The wide form of an allowed path with backslashes between folders, as the
// game folder and the texture list name it.
std::wstring TextureRelativePath(const std::string& path);

}  // namespace vt4
