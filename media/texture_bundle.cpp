#include "media/texture_bundle.h"

#include <algorithm>
#include <map>
#include <utility>

#include "core/digest.h"
#include "core/install_record.h"
#include "core/paths.h"
#include "core/record_keys.h"
#include "core/text.h"
#include "core/types.h"
#include "platform/directories.h"
#include "platform/streams.h"

namespace vt4 {
namespace {

struct PartGroup {
    std::uint32_t partCount = 0;
    std::uint32_t fileCount = 0;
    std::uint64_t unpackedBytes = 0;
    std::vector<BundlePart> parts;
};

// Completeness, problem text and score of one group, as a candidate bundle.
TextureBundle Judge(const std::string& id, PartGroup& group, std::uint64_t& score) {
    std::stable_sort(group.parts.begin(), group.parts.end(),
                     [](const BundlePart& a, const BundlePart& b) { return a.partNumber < b.partNumber; });
    const std::wstring currentPrefix = std::wstring(TexturePartPrefix) + ToolVersion + L"-";
    const std::wstring count = std::to_wstring(group.partCount);
    std::wstring missing, incomplete;
    bool currentRelease = false;
    for (std::uint32_t n = 1; n <= group.partCount; ++n) {
        const auto part = std::find_if(group.parts.begin(), group.parts.end(),
                                       [n](const BundlePart& p) { return p.partNumber == n; });
        if (part == group.parts.end()) {
            if (!missing.empty()) missing += L", ";
            missing += std::to_wstring(n) + L"of" + count;
            continue;
        }
        const std::wstring name = FileNameOf(part->path);
        if (!currentRelease && StartsWithIgnoringCase(name, currentPrefix)) currentRelease = true;
        if (!part->sizeMatches) {
            if (!incomplete.empty()) incomplete += L", ";
            incomplete += name;
        }
    }

    TextureBundle bundle;
    bundle.bundleId = id;
    bundle.partCount = group.partCount;
    bundle.parts = group.parts;
    bundle.fileCount = group.fileCount;
    bundle.unpackedBytes = group.unpackedBytes;
    bundle.complete = missing.empty() && incomplete.empty();
    if (!missing.empty())
        bundle.problem =
            L"texture bundle part(s) " + missing + L" not found (all " + count + L" .vt4tex files are needed)";
    else if (!incomplete.empty()) bundle.problem = L"incomplete download, download it again: " + incomplete;
    score = group.parts.size() + (currentRelease ? 10000u : 0u) + (bundle.complete ? 1000000u : 0u);
    return bundle;
}

}  // namespace

bool ReadBundleHeader(const std::wstring& path, BundlePart& part) {
    platform::InputFile file;
    if (!file.Open(path)) return false;
    unsigned char bytes[bundle::PartHeaderBytes];
    std::uint64_t size = 0;
    if (!file.ReadExact(bytes, sizeof bytes) || !file.Size(size)) return false;
    file.Close();
    bundle::PartHeader header;
    if (!bundle::DecodePartHeader(bytes, header)) return false;

    BundlePart read;
    read.path = path;
    read.partNumber = header.partNumber;
    read.partCount = header.partCount;
    read.bundleId = ToHexLower(header.bundleId.data(), header.bundleId.size());
    read.entryCount = header.entryCount;
    read.fileCount = header.fileCount;
    read.unpackedBytes = header.unpackedBytes;
    read.partBytes = header.partBytes;
    read.sizeMatches = size == read.partBytes;
    part = std::move(read);
    return true;
}

bundle::PartHeader HeaderOf(const BundlePart& part) {
    bundle::PartHeader header;
    header.partNumber = part.partNumber;
    header.partCount = part.partCount;
    // The id text is 32 lower-case hex digits, made by ReadBundleHeader.
    auto digit = [](char c) { return static_cast<unsigned char>(c <= '9' ? c - '0' : c - 'a' + 10); };
    for (std::size_t i = 0; i < header.bundleId.size() && 2 * i + 1 < part.bundleId.size(); ++i)
        header.bundleId[i] =
            static_cast<unsigned char>(digit(part.bundleId[2 * i]) << 4 | digit(part.bundleId[2 * i + 1]));
    header.entryCount = part.entryCount;
    header.fileCount = part.fileCount;
    header.unpackedBytes = part.unpackedBytes;
    header.partBytes = part.partBytes;
    return header;
}

TextureBundle FindTextureBundle(const std::wstring& searchDir) {
    std::vector<platform::DirEntry> entries;
    if (!platform::ListDirectory(JoinPath(searchDir, std::wstring(TexturePartPrefix) + L"*" + TexturePartExtension),
                                 entries))
        return TextureBundle();

    // By id and part count: parts that disagree on how many parts there are
    // (an edited or damaged file) are never one bundle. Other fields that
    // disagree are the extraction's to report, as a damaged part.
    using GroupKey = std::pair<std::string, std::uint32_t>;
    std::map<GroupKey, PartGroup> groups;
    for (const platform::DirEntry& entry : entries) {
        if (entry.isDirectory) continue;
        BundlePart part;
        if (!ReadBundleHeader(JoinPath(searchDir, entry.name), part)) continue;
        PartGroup& group = groups[GroupKey(part.bundleId, part.partCount)];
        group.partCount = part.partCount;
        group.fileCount = part.fileCount;
        group.unpackedBytes = part.unpackedBytes;
        const bool taken = std::any_of(group.parts.begin(), group.parts.end(),
                                       [&](const BundlePart& p) { return p.partNumber == part.partNumber; });
        if (!taken) group.parts.push_back(std::move(part));
    }

    TextureBundle chosen;
    std::uint64_t best = 0;
    bool any = false;
    for (auto& [key, group] : groups) {
        std::uint64_t score = 0;
        TextureBundle candidate = Judge(key.first, group, score);
        if (!any || score > best) {
            chosen = std::move(candidate);
            best = score;
            any = true;
        }
    }
    return chosen;
}

std::string InstalledTextureBundleId(const std::wstring& gameDir) {
    InstallRecord record;
    if (!ReadInstallRecord(JoinPath(gameDir, InstallRecordName), record)) return std::string();
    if (!IsFile(JoinPath(gameDir, TextureListName))) return std::string();
    const auto it = record.find(record_key::HdTexturesBundle);
    return it == record.end() ? std::string() : it->second;
}

std::wstring FileNameOf(const std::wstring& path) {
    const std::size_t cut = path.find_last_of(L"\\/");
    return cut == std::wstring::npos ? path : path.substr(cut + 1);
}

}  // namespace vt4
