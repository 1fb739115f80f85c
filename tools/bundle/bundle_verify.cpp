#include "tools/bundle/bundle_verify.h"

#include <cstring>
#include <map>
#include <set>

#include "core/digest.h"
#include "core/paths.h"
#include "core/text.h"
#include "media/texture_bundle.h"
#include "media/texture_paths.h"
#include "platform/lzms.h"
#include "platform/digests.h"
#include "platform/directories.h"
#include "platform/files.h"

namespace vt4::bundle {
namespace {

constexpr std::uint64_t kMaxEntryBytes = 0x80000000ull;

std::uint64_t Le(const unsigned char* p, int bytes) {
    std::uint64_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | p[i];
    return value;
}

struct Checker {
    std::vector<std::wstring>& problems;
    const std::function<void(std::size_t, std::uint64_t)>& progress;
    platform::LzmsDecompressor* decompressor = nullptr;
    std::set<std::string> seen;
    std::map<std::string, std::string> folded;  // lower-case name -> the name as the bundle spells it
    std::vector<std::pair<std::string, std::string>> copies;
    std::size_t entries = 0;
    std::uint64_t bytes = 0;

    void Problem(const std::wstring& text) { problems.push_back(text); }

    bool CheckContent(const std::wstring& part, const std::string& path, std::uint8_t kind, std::uint64_t unpacked,
                      const unsigned char* digest, const std::vector<unsigned char>& data) {
        const std::wstring name = Utf8ToWide(path);
        std::vector<unsigned char> content;
        const std::vector<unsigned char>* checked = &data;
        if (kind == 1) {
            content.resize(static_cast<std::size_t>(unpacked));
            if (!platform::LzmsDecompress(decompressor, data.data(), data.size(), content.data(), content.size())) {
                Problem(part + L": damaged data in the texture bundle: " + name);
                return false;
            }
            checked = &content;
        } else if (data.size() != unpacked) {
            Problem(part + L": damaged entry in the texture bundle: " + name);
            return false;
        }
        unsigned char actual[32];
        if (!Sha256BytesRaw(checked->data(), checked->size(), actual) || std::memcmp(actual, digest, 32) != 0) {
            Problem(part + L": checksum mismatch in the texture bundle: " + name);
            return false;
        }
        return true;
    }

    void CheckPart(const BundlePart& part) {
        platform::InputFile file;
        std::uint64_t left = 0;
        unsigned char header[BundleHeaderBytes];
        if (!file.Open(part.path) || !file.Size(left) || left < sizeof header || !file.ReadExact(header, sizeof header)) {
            Problem(L"could not open " + part.path);
            return;
        }
        left -= sizeof header;
        for (std::uint32_t i = 0; i < part.entryCount; ++i) {
            unsigned char entry[52];
            if (left < sizeof entry || !file.ReadExact(entry, sizeof entry)) {
                Problem(part.path + L": damaged: entry " + std::to_wstring(i + 1) + L" is cut short");
                return;
            }
            left -= sizeof entry;
            const std::size_t pathBytes = static_cast<std::size_t>(Le(entry, 2));
            const std::uint8_t kind = entry[2];
            const std::uint64_t unpacked = Le(entry + 4, 8), stored = Le(entry + 12, 8);
            if (pathBytes == 0 || kind > 2 || unpacked > kMaxEntryBytes || stored > kMaxEntryBytes ||
                pathBytes + stored > left) {
                Problem(part.path + L": damaged: entry " + std::to_wstring(i + 1) + L" has an invalid header");
                return;
            }
            left -= pathBytes + stored;
            std::string path(pathBytes, '\0');
            std::vector<unsigned char> data(static_cast<std::size_t>(stored));
            if (!file.ReadExact(path.data(), pathBytes) || (stored && !file.ReadExact(data.data(), data.size()))) {
                Problem(part.path + L": damaged: entry " + std::to_wstring(i + 1) + L" is cut short");
                return;
            }
            if (!IsAllowedTexturePath(path) || !seen.insert(path).second)
                Problem(part.path + L": unexpected path in the texture bundle: " + Utf8ToWide(path));
            // One file on Windows and in Wine prefixes: the installer refuses the bundle.
            const auto spelled = folded.emplace(AsciiLower(path), path);
            if (!spelled.second && spelled.first->second != path)
                Problem(part.path + L": damaged: the entries " + Utf8ToWide(spelled.first->second) + L" and " +
                        Utf8ToWide(path) + L" differ only in letter case");
            if (kind == 2) {
                const std::string source(data.begin(), data.end());
                if (!IsAllowedTexturePath(source))
                    Problem(part.path + L": unexpected path in the texture bundle: " + Utf8ToWide(source));
                copies.emplace_back(path, source);
            } else {
                CheckContent(part.path, path, kind, unpacked, entry + 20, data);
            }
            ++entries;
            bytes += unpacked;
            if (progress) progress(entries, bytes);
        }
        if (left > 0) Problem(part.path + L": " + std::to_wstring(left) + L" bytes after the last entry");
    }
};

void CollectParts(const std::vector<std::wstring>& inputs, std::vector<std::wstring>& files,
                  std::vector<std::wstring>& problems) {
    for (const std::wstring& input : inputs) {
        if (!IsDirectory(input)) {
            files.push_back(input);
            continue;
        }
        std::vector<platform::DirEntry> entries;
        if (!platform::ListDirectory(JoinPath(input, std::wstring(TexturePartPrefix) + L"*" + TexturePartExtension),
                                     entries)) {
            problems.push_back(input + L": no texture bundle part files");
            continue;
        }
        for (const platform::DirEntry& entry : entries)
            if (!entry.isDirectory) files.push_back(JoinPath(input, entry.name));
    }
}

}  // namespace

void VerifyBundle(const std::vector<std::wstring>& inputs, std::vector<std::wstring>& problems,
                  const std::function<void(std::size_t, std::uint64_t)>& progress) {
    std::vector<std::wstring> files;
    CollectParts(inputs, files, problems);
    std::map<std::string, std::map<std::uint32_t, BundlePart>> bundles;
    for (const std::wstring& file : files) {
        BundlePart part;
        if (!ReadBundleHeader(file, part)) {
            problems.push_back(file + L": not a texture bundle part");
            continue;
        }
        if (!part.sizeMatches) problems.push_back(file + L": incomplete download (size differs from its header)");
        auto& parts = bundles[part.bundleId];
        if (!parts.emplace(part.partNumber, part).second)
            problems.push_back(file + L": a second copy of part " + std::to_wstring(part.partNumber));
    }
    if (bundles.size() > 1) problems.push_back(L"the files belong to " + std::to_wstring(bundles.size()) + L" bundles");

    platform::LzmsDecompressor* decompressor =
        platform::LzmsAvailable() ? platform::CreateLzmsDecompressor() : nullptr;
    if (!decompressor) {
        problems.push_back(L"could not start an LZMS decompressor");
        return;
    }
    for (auto& [id, parts] : bundles) {
        const BundlePart& first = parts.begin()->second;
        for (std::uint32_t n = 1; n <= first.partCount; ++n)
            if (!parts.count(n))
                problems.push_back(Utf8ToWide(id) + L": part " + std::to_wstring(n) + L"of" +
                                   std::to_wstring(first.partCount) + L" not found");
        Checker checker{problems, progress, decompressor, {}, {}, {}, 0, 0};
        for (const auto& [number, part] : parts) {
            if (part.partCount != first.partCount || part.fileCount != first.fileCount ||
                part.unpackedBytes != first.unpackedBytes)
                problems.push_back(part.path + L": its header disagrees with the other parts");
            checker.CheckPart(part);
        }
        for (const auto& [path, source] : checker.copies)
            if (!checker.seen.count(source))
                problems.push_back(L"copy of a file the bundle does not hold: " + Utf8ToWide(path) + L" from " +
                                   Utf8ToWide(source));
        if (checker.seen.size() != first.fileCount)
            problems.push_back(L"the texture bundle lists " + std::to_wstring(first.fileCount) + L" files but holds " +
                               std::to_wstring(checker.seen.size()));
    }
    platform::CloseLzmsDecompressor(decompressor);
}

}  // namespace vt4::bundle
