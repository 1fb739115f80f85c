// Packing a folder's texture files into bundle part files: identical files
// become copy entries, the others are compressed on several threads (stored
// when compression does not shrink them), and the parts are cut at a size.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tools/bundle/entry_encoding.h"

namespace vt4::bundle {

struct PackSource {
    std::string path;                          // entry path, '/' between folders
    std::function<bool(Bytes& content)> read;  // false when the file cannot be read
};

struct PackOptions {
    std::string release = "3.0.0";
    BundleId bundleId{};
    std::uint64_t maxPartBytes = 0;  // 0: one part
    unsigned threads = 1;
    // Makes one block compressor per thread; empty: every entry is stored.
    std::function<BlockCompressor()> makeCompressor;
    std::uint64_t blockBytes = DefaultBlockBytes;
    // Called on the calling thread after each batch of files.
    std::function<void(std::size_t filesDone, std::uint64_t bytesDone)> progress;
};

struct PackResult {
    std::vector<std::filesystem::path> parts;
    std::uint32_t stored = 0, compressed = 0, copies = 0;
    std::uint64_t unpackedBytes = 0, packedBytes = 0;
};

// Writes the parts into `outputFolder`. False with `error` naming the file at
// fault (a path the installer would refuse, a file that cannot be read, a part
// that cannot be written).
bool PackBundle(const std::vector<PackSource>& sources, const std::filesystem::path& outputFolder,
                const PackOptions& options, PackResult& result, std::string& error);

// The files below `sourceFolder`/vt4patch-hd-textures and
// `sourceFolder`/vt4patch-hd-normals, in byte order of their entry paths.
bool ListPackSources(const std::filesystem::path& sourceFolder, std::vector<PackSource>& sources, std::string& error);

// A random bundle id.
BundleId RandomBundleId();

}  // namespace vt4::bundle
