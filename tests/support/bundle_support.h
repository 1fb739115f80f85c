// Texture bundles for the tests: whole bundles made by the bundle writer, and
// single parts built entry by entry for the damaged cases.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/bundle/entry_encoding.h"

namespace vt4::test {

struct TextureFile {
    std::string path;  // entry path, '/' between folders
    bundle::Bytes content;
};

// Compressible bytes that look a little like texture data, from a seed.
bundle::Bytes TextureBytes(std::uint32_t seed, std::size_t size);

// A small set of texture files in both folders, with one duplicate (a copy
// entry) and one empty file; `seed` varies the contents.
std::vector<TextureFile> SampleTextures(std::uint32_t seed);

struct BundleSpec {
    std::string release = "3.0.0";
    std::uint8_t idByte = 0x11;      // every byte of the bundle id
    std::uint64_t maxPartBytes = 0;  // 0: one part
    bool compress = false;           // LZMS entries (native: wimlib; else stored blocks only)
};

// Whether MakeBundle can compress here (the native build, with wimlib).
bool CanCompress();

// Packs `files` into `folder` with the bundle writer; the part file paths.
std::vector<std::wstring> MakeBundle(const std::wstring& folder, const std::vector<TextureFile>& files,
                                     const BundleSpec& spec = BundleSpec());

// One stored entry of `content` under `path`.
bundle::Entry StoredEntry(const std::string& path, const bundle::Bytes& content);
// One LZMS entry in the framing with stored blocks only (every platform can
// decode those).
bundle::Entry FramedEntry(const std::string& path, const bundle::Bytes& content, std::uint64_t blockBytes);
bundle::Entry CopyEntry(const std::string& path, const std::string& source);

// Writes a part holding `entries` (already encoded); the header's entry count
// and part bytes follow them unless set in `header` (non-zero part bytes).
void WritePart(const std::wstring& path, bundle::PartHeader header, const std::vector<bundle::Bytes>& entries);

// The id text of a bundle made with `idByte`.
std::string BundleIdText(std::uint8_t idByte);

}  // namespace vt4::test
