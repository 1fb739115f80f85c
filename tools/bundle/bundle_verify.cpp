#include "tools/bundle/bundle_verify.h"

#include <map>
#include <set>

#include "core/digest.h"
#include "core/paths.h"
#include "core/text.h"
#include "media/bundle_format.h"
#include "media/texture_bundle.h"
#include "media/texture_paths.h"
#include "platform/lzms.h"
#include "platform/directories.h"

namespace vt4::bundle {
namespace {

struct Checker {
    Checker(std::vector<std::wstring>& problemList, const std::function<void(std::size_t, std::uint64_t)>& onProgress,
            platform::LzmsDecompressor* lzms)
        : problems(problemList), progress(onProgress), decompressor(lzms) {}

    std::vector<std::wstring>& problems;
    const std::function<void(std::size_t, std::uint64_t)>& progress;
    platform::LzmsDecompressor* decompressor;
    platform::LzmsScratch scratch;
    EntryNames names{EntryNames::Spellings::Kept};
    std::vector<std::pair<std::string, std::string>> copies;
    std::size_t entries = 0;
    std::uint64_t bytes = 0;

    void Problem(const std::wstring& text) { problems.push_back(text); }

    void CheckContent(const std::wstring& part, const Entry& entry) {
        const std::wstring name = Utf8ToWide(entry.path);
        switch (CheckEntryContent(entry, decompressor, scratch)) {
            case ContentCheck::Intact:
            case ContentCheck::Stopped: break;
            case ContentCheck::WrongSize: Problem(part + L": damaged entry in the texture bundle: " + name); break;
            case ContentCheck::Damaged: Problem(part + L": damaged data in the texture bundle: " + name); break;
            case ContentCheck::Mismatch: Problem(part + L": checksum mismatch in the texture bundle: " + name); break;
            case ContentCheck::NoMemory: Problem(part + L": not enough memory to unpack " + name); break;
        }
    }

    void CheckNames(const std::wstring& part, const Entry& entry) {
        std::string other;
        const std::wstring name = Utf8ToWide(entry.path);
        switch (names.Add(entry.path, static_cast<EntryKind>(entry.kind), &other)) {
            case EntryNames::Verdict::Accepted: break;
            case EntryNames::Verdict::Unexpected:
                Problem(part + L": unexpected path in the texture bundle: " + name);
                break;
            // One file on Windows and in Wine prefixes: the installer refuses the bundle.
            case EntryNames::Verdict::CaseTwin:
                Problem(part + L": damaged: the entries " + Utf8ToWide(other) + L" and " + name +
                        L" differ only in letter case");
                break;
            case EntryNames::Verdict::FileAndFolder:
                Problem(part + L": damaged: the entries " + Utf8ToWide(other) + L" and " + name +
                        L" need one name for a file and for a folder");
                break;
        }
    }

    void CheckPart(const BundlePart& part) {
        PartReader reader(part.path, HeaderOf(part));
        Entry entry;
        for (;;) {
            const PartReader::Step step = reader.Next(entry);
            const std::wstring number = std::to_wstring(reader.EntryNumber());
            switch (step) {
                case PartReader::Step::Entry: break;
                case PartReader::Step::End: return;
                case PartReader::Step::NotOpened: Problem(L"could not open " + part.path); return;
                case PartReader::Step::HeaderDiffers:
                    Problem(part.path + L": damaged: its header changed while it was checked");
                    return;
                case PartReader::Step::CutShort:
                    Problem(part.path + L": damaged: entry " + number + L" is cut short");
                    return;
                case PartReader::Step::BadHeader:
                    Problem(part.path + L": damaged: entry " + number + L" has an invalid header");
                    return;
                case PartReader::Step::BytesAfter:
                    Problem(part.path + L": " + std::to_wstring(reader.BytesAfterLastEntry()) +
                            L" bytes after the last entry");
                    return;
                case PartReader::Step::NoMemory:
                    Problem(part.path + L": not enough memory to read " + Utf8ToWide(entry.path));
                    return;
            }
            CheckNames(part.path, entry);
            if (entry.kind == static_cast<std::uint8_t>(EntryKind::Copy)) {
                const std::string source(entry.data.begin(), entry.data.end());
                if (!IsAllowedTexturePath(source))
                    Problem(part.path + L": unexpected path in the texture bundle: " + Utf8ToWide(source));
                copies.emplace_back(entry.path, source);
            } else {
                CheckContent(part.path, entry);
            }
            ++entries;
            bytes += entry.unpackedSize;
            if (progress) progress(entries, bytes);
        }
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

    platform::LzmsDecompressor* decompressor = platform::LzmsAvailable() ? platform::CreateLzmsDecompressor() : nullptr;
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
        Checker checker(problems, progress, decompressor);
        for (const auto& [number, part] : parts) {
            if (part.partCount != first.partCount || part.fileCount != first.fileCount ||
                part.unpackedBytes != first.unpackedBytes)
                problems.push_back(part.path + L": its header disagrees with the other parts");
            checker.CheckPart(part);
        }
        // The installer copies only a file it wrote and checked.
        for (const auto& [path, source] : checker.copies) {
            if (!checker.names.Holds(source))
                problems.push_back(L"copy of a file the bundle does not hold: " + Utf8ToWide(path) + L" from " +
                                   Utf8ToWide(source));
            else if (!checker.names.IsContentSource(source))
                problems.push_back(L"copy of another copy: " + Utf8ToWide(path) + L" from " + Utf8ToWide(source));
        }
        if (checker.entries != first.fileCount)
            problems.push_back(L"the texture bundle lists " + std::to_wstring(first.fileCount) + L" files but holds " +
                               std::to_wstring(checker.entries));
    }
    platform::CloseLzmsDecompressor(decompressor);
}

}  // namespace vt4::bundle
