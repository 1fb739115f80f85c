// Texture bundles: the part files "VT4Hire-ModernizationPatch-Textures-*.vt4tex"
// next to the setup program, their 64-byte headers, and the one bundle offered.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/file_names.h"
#include "media/bundle_format.h"

namespace vt4 {

// One part file as its header describes it.
struct BundlePart {
    std::wstring path;
    std::uint32_t partNumber = 0;
    std::uint32_t partCount = 0;
    std::uint32_t entryCount = 0;
    std::uint32_t fileCount = 0;
    std::string bundleId;  // 32 lower-case hex digits
    std::uint64_t unpackedBytes = 0;
    std::uint64_t partBytes = 0;
    bool sizeMatches = false;
};

// The bundle chosen among the part files found; a default value when none was.
struct TextureBundle {
    std::string bundleId;
    std::uint32_t partCount = 0;
    std::vector<BundlePart> parts;  // ascending part number, wrong sizes included
    std::uint32_t fileCount = 0;
    std::uint64_t unpackedBytes = 0;
    bool complete = false;
    std::wstring problem;  // why a found bundle is not complete
};

// False when the file cannot be read, is shorter than a header, has another
// magic, or a part number or count out of range. A wrong file size only
// clears `sizeMatches`.
bool ReadBundleHeader(const std::wstring& path, BundlePart& part);

// Groups the part files in `searchDir` by bundle id and chooses one: complete
// before incomplete, then the current release, then the most parts found, then
// the lowest id. Changes nothing and prints nothing.
TextureBundle FindTextureBundle(const std::wstring& searchDir);

// The id of the bundle an earlier run installed: the record's
// "hd_textures_bundle" while the texture list exists; else empty.
std::string InstalledTextureBundleId(const std::wstring& gameDir);

// The header `part` was read from.
bundle::PartHeader HeaderOf(const BundlePart& part);

// The last element of `path`, after either separator.
std::wstring FileNameOf(const std::wstring& path);

}  // namespace vt4
