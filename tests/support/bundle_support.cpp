/*
 * Builds deterministic texture contents and turns them into bundle files by two routes. MakeBundle
 * hands complete files to the packer and returns the part paths it wrote. For hand-made cases,
 * StoredEntry, FramedEntry and CopyEntry fill in entry structures, and WritePart joins entries
 * that are already encoded behind a header the caller may have set to disagree with them.
 * BundleIdText gives the text that the same id byte should read back as, so a test can compare
 * without decoding a header.
 */
#include "tests/support/bundle_support.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/digest.h"
#include "tests/support/test_support.h"
#include "tools/bundle/bundle_packer.h"
#if VT4_TEST_WIMLIB
#include "tools/bundle/wimlib_compressor.h"
#endif

namespace fs = std::filesystem;

namespace vt4::test {

bundle::Bytes TextureBytes(std::uint32_t seed, std::size_t size) {
    bundle::Bytes out(size);
    std::uint32_t state = seed * 2654435761u + 1;
    for (std::size_t i = 0; i < size; ++i) {
        // A slowly changing high half and a noisy low half: about 2:1 under LZMS.
        state = state * 1664525u + 1013904223u;
        // The cast keeps eight bits, so the high half is i / 256 modulo 16: byte 300 has 1 there,
        // and byte 4096 is back at 0. The low half takes the top four bits of the state, which
        // vary more than the low bits of such a generator.
        out[i] = static_cast<unsigned char>(((i / 256) << 4) | ((state >> 28) & 0x0F));
    }
    return out;
}

std::vector<TextureFile> SampleTextures(std::uint32_t seed) {
    // sand and sand_copy share both seed + 3 and the size, which is what makes their bytes equal;
    // changing either in one of them loses the duplicate.
    return {
        {"vt4patch-hd-textures/mechs/atlas_body.dds", TextureBytes(seed + 1, 70000)},
        {"vt4patch-hd-textures/mechs/atlas_legs.dds", TextureBytes(seed + 2, 5000)},
        {"vt4patch-hd-textures/terrain/sand.dds", TextureBytes(seed + 3, 40000)},
        {"vt4patch-hd-textures/terrain/sand_copy.dds", TextureBytes(seed + 3, 40000)},
        {"vt4patch-hd-textures/empty.dds", {}},
        {"vt4patch-hd-normals/mechs/atlas_body_n.dds", TextureBytes(seed + 4, 30000)},
    };
}

bool CanCompress() {
#if VT4_TEST_WIMLIB
    return true;
#else
    return false;
#endif
}

std::vector<std::wstring> MakeBundle(const std::wstring& folder, const std::vector<TextureFile>& files,
                                     const BundleSpec& spec) {
    std::vector<bundle::PackSource> sources;
    for (const TextureFile& file : files)
        sources.push_back({file.path, [content = file.content](bundle::Bytes& out) {
                               // The content is captured by value, so the source stays valid on
                               // its own and can be read more than once.
                               out = content;
                               return true;
                           }});
    bundle::PackOptions options;
    options.release = spec.release;
    options.bundleId.fill(spec.idByte);
    options.maxPartBytes = spec.maxPartBytes;
    options.threads = 2;
#if VT4_TEST_WIMLIB
    if (spec.compress) options.makeCompressor = [] { return bundle::MakeWimlibCompressor(bundle::DefaultBlockBytes); };
#endif
    bundle::PackResult result;
    std::string error;
    // A failed pack is recorded but does not stop the test, so the caller may get an empty or
    // partial list.
    EXPECT_TRUE(bundle::PackBundle(sources, fs::path(folder), options, result, error)) << error;
    std::vector<std::wstring> parts;
    for (const fs::path& part : result.parts) parts.push_back(part.wstring());
    return parts;
}

bundle::Entry StoredEntry(const std::string& path, const bundle::Bytes& content) {
    bundle::Entry entry;
    entry.path = path;
    entry.kind = static_cast<std::uint8_t>(bundle::EntryKind::Stored);
    entry.unpackedSize = content.size();
    entry.digest = bundle::DigestOf(content.data(), content.size());
    entry.data = content;
    return entry;
}

bundle::Entry FramedEntry(const std::string& path, const bundle::Bytes& content, std::uint64_t blockBytes) {
    // Size and digest must describe the unpacked content, so they are kept from the stored entry;
    // only the kind and the data change.
    bundle::Entry entry = StoredEntry(path, content);
    entry.kind = static_cast<std::uint8_t>(bundle::EntryKind::Lzms);
    entry.data = bundle::EncodeLzmsBuffer(content.data(), content.size(), blockBytes, {});
    return entry;
}

bundle::Entry CopyEntry(const std::string& path, const std::string& source) {
    bundle::Entry entry;
    entry.path = path;
    entry.kind = static_cast<std::uint8_t>(bundle::EntryKind::Copy);
    // The data of a copy is the path of its source, not file bytes; size and digest keep their
    // defaults.
    entry.data.assign(source.begin(), source.end());
    return entry;
}

void WritePart(const std::wstring& path, bundle::PartHeader header, const std::vector<bundle::Bytes>& entries) {
    bundle::Bytes body;
    for (const bundle::Bytes& entry : entries) body.insert(body.end(), entry.begin(), entry.end());
    // Zero means "fill in", so a non-zero count or size that contradicts the entries is written as
    // given. Entries of 100 and 50 bytes give PartHeaderBytes + 150.
    if (header.entryCount == 0) header.entryCount = static_cast<std::uint32_t>(entries.size());
    if (header.partBytes == 0) header.partBytes = bundle::PartHeaderBytes + body.size();
    bundle::Bytes bytes = bundle::EncodePartHeader(header);
    bytes.insert(bytes.end(), body.begin(), body.end());
    WriteBytes(path, bytes);
}

std::string BundleIdText(std::uint8_t idByte) {
    const unsigned char id[16] = {idByte, idByte, idByte, idByte, idByte, idByte, idByte, idByte,
                                  idByte, idByte, idByte, idByte, idByte, idByte, idByte, idByte};
    return ToHexLower(id, sizeof id);
}

}  // namespace vt4::test
