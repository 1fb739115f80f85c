#include "tools/bundle/bundle_packer.h"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <map>
#include <random>
#include <thread>
#include <utility>

#include "core/file_names.h"
#include "core/text.h"
#include "media/texture_paths.h"
#include "platform/threads.h"

namespace vt4::bundle {
namespace fs = std::filesystem;

namespace {

// Files read and encoded together; the batch ends at this many bytes read.
constexpr std::uint64_t kBatchBytes = 256ull << 20;

struct Encoded {
    bool ok = false;
    Entry entry;
};

class PartWriter {
public:
    PartWriter(const fs::path& folder, const PackOptions& options) : folder_(folder), options_(options) {}

    bool Add(const Bytes& encoded, std::string& error) {
        if (out_.is_open() && options_.maxPartBytes && bytes_ + encoded.size() > options_.maxPartBytes &&
            entries_ > 0 && !Finish(error))
            return false;
        if (!out_.is_open() && !Start(error)) return false;
        out_.write(reinterpret_cast<const char*>(encoded.data()), static_cast<std::streamsize>(encoded.size()));
        bytes_ += encoded.size();
        ++entries_;
        if (!out_) error = "could not write " + temp_.back().string();
        return static_cast<bool>(out_);
    }

    // Closes the last part, then writes every header with the final counts
    // and gives the parts their names.
    bool Close(std::uint32_t fileCount, std::uint64_t unpackedBytes, PackResult& result, std::string& error) {
        if (!out_.is_open() && temp_.empty() && !Start(error)) return false;
        if (out_.is_open() && !Finish(error)) return false;
        const auto count = static_cast<std::uint32_t>(temp_.size());
        for (std::uint32_t i = 0; i < count; ++i) {
            PartHeader header;
            header.partNumber = i + 1;
            header.partCount = count;
            header.bundleId = options_.bundleId;
            header.entryCount = entryCounts_[i];
            header.fileCount = fileCount;
            header.unpackedBytes = unpackedBytes;
            header.partBytes = partBytes_[i];
            const Bytes bytes = EncodePartHeader(header);
            std::fstream file(temp_[i], std::ios::in | std::ios::out | std::ios::binary);
            file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            file.close();
            const fs::path name = folder_ / PartFileName(options_.release, i + 1, count);
            std::error_code ec;
            if (!file || (fs::rename(temp_[i], name, ec), ec)) {
                error = "could not write " + name.string();
                return false;
            }
            result.parts.push_back(name);
        }
        return true;
    }

private:
    bool Start(std::string& error) {
        temp_.push_back(folder_ / ("." + WideToUtf8(TexturePartPrefix) + std::to_string(temp_.size() + 1) + ".part"));
        out_.open(temp_.back(), std::ios::binary | std::ios::trunc);
        const Bytes placeholder(PartHeaderBytes, 0);
        out_.write(reinterpret_cast<const char*>(placeholder.data()), PartHeaderBytes);
        bytes_ = PartHeaderBytes;
        entries_ = 0;
        if (!out_) error = "could not write " + temp_.back().string();
        return static_cast<bool>(out_);
    }

    bool Finish(std::string& error) {
        out_.close();
        if (!out_) {
            error = "could not write " + temp_.back().string();
            return false;
        }
        entryCounts_.push_back(entries_);
        partBytes_.push_back(bytes_);
        return true;
    }

    fs::path folder_;
    const PackOptions& options_;
    std::ofstream out_;
    std::vector<fs::path> temp_;
    std::vector<std::uint32_t> entryCounts_;
    std::vector<std::uint64_t> partBytes_;
    std::uint64_t bytes_ = 0;
    std::uint32_t entries_ = 0;
};

// Compresses the batch's contents on the option's threads.
void EncodeBatch(std::vector<Encoded>& batch, std::vector<Bytes>& contents, const PackOptions& options) {
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        BlockCompressor compress = options.makeCompressor ? options.makeCompressor() : BlockCompressor();
        for (std::size_t i; (i = next++) < batch.size();) {
            Entry& entry = batch[i].entry;
            if (entry.kind == static_cast<std::uint8_t>(EntryKind::Copy)) continue;
            const Bytes& content = contents[i];
            if (compress) {
                Bytes packed = EncodeLzmsBuffer(content.data(), content.size(), options.blockBytes, compress);
                if (packed.size() < content.size()) {
                    entry.kind = static_cast<std::uint8_t>(EntryKind::Lzms);
                    entry.data = std::move(packed);
                    continue;
                }
            }
            entry.kind = static_cast<std::uint8_t>(EntryKind::Stored);
            entry.data = content;
        }
    };
    // This thread works too, so a helper the system refuses only slows the batch down.
    const unsigned helpers = std::max(options.threads, 1u) - 1;
    std::vector<std::thread> threads;
    threads.reserve(helpers);  // a started helper is never dropped unjoined
    for (unsigned t = 0; t < helpers; ++t) {
        std::thread helper;
        if (!platform::StartThread(helper, work)) break;
        threads.push_back(std::move(helper));
    }
    work();
    for (std::thread& thread : threads) thread.join();
}

}  // namespace

bool PackBundle(const std::vector<PackSource>& sources, const fs::path& outputFolder, const PackOptions& options,
                PackResult& result, std::string& error) {
    for (const PackSource& source : sources) {
        if (!IsAllowedTexturePath(source.path)) {
            error = "the installer would refuse this path: " + source.path;
            return false;
        }
    }
    std::error_code ec;
    fs::create_directories(outputFolder, ec);
    PartWriter writer(outputFolder, options);
    std::map<EntryDigest, std::string> firstWithContent;
    std::size_t done = 0;
    std::uint64_t bytesDone = 0;

    for (std::size_t start = 0; start < sources.size();) {
        std::vector<Encoded> batch;
        std::vector<Bytes> contents;
        std::uint64_t batchBytes = 0;
        for (; start < sources.size() && batchBytes < kBatchBytes; ++start) {
            Bytes content;
            if (!sources[start].read(content)) {
                error = "could not read " + sources[start].path;
                return false;
            }
            Encoded encoded;
            encoded.entry.path = sources[start].path;
            encoded.entry.unpackedSize = content.size();
            encoded.entry.digest = DigestOf(content.data(), content.size());
            const auto [it, isNew] = firstWithContent.emplace(encoded.entry.digest, sources[start].path);
            if (!isNew) {
                encoded.entry.kind = static_cast<std::uint8_t>(EntryKind::Copy);
                encoded.entry.data.assign(it->second.begin(), it->second.end());
                content.clear();
            }
            batchBytes += content.size();
            result.unpackedBytes += encoded.entry.unpackedSize;
            batch.push_back(std::move(encoded));
            contents.push_back(std::move(content));
        }
        EncodeBatch(batch, contents, options);
        for (std::size_t i = 0; i < batch.size(); ++i) {
            const Entry& entry = batch[i].entry;
            switch (static_cast<EntryKind>(entry.kind)) {
                case EntryKind::Stored: ++result.stored; break;
                case EntryKind::Lzms: ++result.compressed; break;
                case EntryKind::Copy: ++result.copies; break;
            }
            const Bytes encoded = EncodeEntry(entry);
            result.packedBytes += encoded.size();
            if (!writer.Add(encoded, error)) return false;
            ++done;
            bytesDone += entry.unpackedSize;
        }
        if (options.progress) options.progress(done, bytesDone);
    }
    return writer.Close(static_cast<std::uint32_t>(sources.size()), result.unpackedBytes, result, error);
}

bool ListPackSources(const fs::path& sourceFolder, std::vector<PackSource>& sources, std::string& error) {
    std::vector<std::pair<std::string, fs::path>> found;
    for (const wchar_t* top : {TextureFolderName, NormalFolderName}) {
        const fs::path root = sourceFolder / top;
        std::error_code ec;
        if (!fs::is_directory(root, ec)) continue;
        for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
            if (!it->is_regular_file(ec)) continue;
            std::string relative = fs::relative(it->path(), sourceFolder, ec).generic_string();
            found.emplace_back(std::move(relative), it->path());
        }
        if (ec) {
            error = "could not list " + root.string();
            return false;
        }
    }
    std::sort(found.begin(), found.end());
    for (auto& [path, file] : found) {
        sources.push_back({path, [file = file](Bytes& content) {
                               std::ifstream in(file, std::ios::binary | std::ios::ate);
                               if (!in) return false;
                               const std::streamoff size = in.tellg();
                               if (size < 0) return false;
                               content.resize(static_cast<std::size_t>(size));
                               in.seekg(0);
                               in.read(reinterpret_cast<char*>(content.data()), size);
                               return static_cast<bool>(in);
                           }});
    }
    return true;
}

BundleId RandomBundleId() {
    std::random_device random;
    BundleId id{};
    for (unsigned char& byte : id) byte = static_cast<unsigned char>(random() & 0xFF);
    return id;
}

}  // namespace vt4::bundle
