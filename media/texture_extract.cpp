#include "media/texture_extract.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <set>
#include <thread>
#include <utility>

#include "core/digest.h"
#include "core/paths.h"
#include "core/runlog.h"
#include "core/text.h"
#include "media/texture_list.h"
#include "media/texture_paths.h"
#include "media/texture_queue.h"
#include "platform/lzms.h"
#include "platform/name_cache.h"
#include "platform/files.h"
#include "platform/locations.h"
#include "platform/processes.h"
#include "platform/threads.h"

namespace vt4 {

TextureProgressFn TextureProgressSink = nullptr;

namespace {

constexpr std::size_t kEntryHeaderBytes = 52;
constexpr std::uint64_t kMaxEntryBytes = 0x80000000ull;
constexpr std::size_t kMaxQueuedJobs = 32;
constexpr std::uint64_t kSpareDiskBytes = 536870912;
constexpr unsigned kMaxDecoderThreads = 8;
constexpr std::uint32_t kProgressEvery = 2000;

enum : std::uint8_t { kStored = 0, kLzms = 1, kCopy = 2 };

struct ExtractionState {
    ExtractionState(const std::wstring& dir, JournalFiles& files, TextureChanges* changed)
        : gameDir(dir), textureFiles(files), changes(changed) {}

    // The files the installed list names, full paths in lower case: an
    // older bundle's, set aside; any other file under an entry's name is the
    // user's, kept as a backup.
    std::set<std::wstring> listed;

    ExtractionQueue queue{kMaxQueuedJobs, MaxQueuedTextureBytes};
    const std::wstring& gameDir;
    JournalFiles& textureFiles;  // safe to add to from several threads
    TextureChanges* changes;     // the same

    std::mutex progressLock;
    TextureProgress progress;
};

void ReportFailure(ExtractionState& state, const std::wstring& text) { state.queue.Fail(text); }

void CountWritten(ExtractionState& state, std::uint64_t bytes) {
    std::lock_guard<std::mutex> guard(state.progressLock);
    ++state.progress.filesDone;
    state.progress.bytesDone += bytes;
    if (TextureProgressSink) TextureProgressSink(state.progress);
}

// Makes the target's folders and moves a file already at the target aside,
// so that a failed run can put it back.
bool PrepareTarget(ExtractionState& state, const std::wstring& target) {
    std::vector<std::wstring> made;
    RunJournal* disk = state.changes ? state.changes->disk : nullptr;
    const bool folders = CreateParentDirectories(state.gameDir, target, state.changes ? &made : nullptr, disk);
    bool aside = false, backup = false;
    if (folders && state.changes && IsFile(target)) {
        const std::wstring backupName = target + BackupSuffix;
        backup = !state.listed.count(AsciiLower(target)) && !IsFile(backupName);
        if (backup) {
            if (!NoteMove(disk, target, backupName) || !platform::MoveFileTo(target, backupName, false)) return false;
        } else {
            if (!NoteAside(disk, target, target + TextureAsideSuffix) ||
                !platform::MoveFileTo(target, target + TextureAsideSuffix, false))
                return false;
            aside = true;
        }
    }
    if (state.changes) {
        for (std::wstring& folder : made) state.changes->createdFolders.Add(std::move(folder));
        if (aside) state.changes->setAside.Add(target);
        if (backup) state.changes->keptAsBackup.Add(target);
    }
    return folders;
}

bool WriteTextureFile(ExtractionState& state, const std::wstring& target, const unsigned char* data,
                      std::size_t size) {
    if (!PrepareTarget(state, target)) return false;
    platform::OutputFile file;
    if (!NoteNew(state.changes ? state.changes->disk : nullptr, target) || !file.Create(target)) return false;
    if (!file.Write(data, size)) {
        file.Close();
        platform::RemoveFile(target);
        return false;
    }
    file.Close();
    state.textureFiles.Add(target);
    return true;
}

// Decodes, verifies and writes one job; false after reporting its failure.
bool RunJob(ExtractionState& state, platform::LzmsDecompressor* decompressor, const ExtractionJob& job,
            std::unique_ptr<unsigned char[]>& buffer, std::size_t& capacity) {
    const std::wstring path = Utf8ToWide(job.path);
    const unsigned char* content = job.data.data();
    const std::size_t size = static_cast<std::size_t>(job.unpackedSize);
    if (job.kind == kLzms) {
        if (capacity < size) {
            buffer.reset();
            capacity = 0;
            buffer.reset(new (std::nothrow) unsigned char[size]);
            if (!buffer) {
                ReportFailure(state, L"not enough memory to unpack " + path);
                return false;
            }
            capacity = size;
        }
        if (!platform::LzmsDecompress(decompressor, job.data.data(), job.data.size(), buffer.get(), size)) {
            ReportFailure(state, L"damaged data in the texture bundle: " + path + L" (download the bundle again)");
            return false;
        }
        content = buffer.get();
    } else if (job.data.size() != job.unpackedSize) {
        ReportFailure(state, L"damaged entry in the texture bundle: " + path);
        return false;
    }

    unsigned char digest[32];
    if (!Sha256BytesRaw(content, size, digest) || std::memcmp(digest, job.digest, sizeof digest) != 0) {
        ReportFailure(state, L"checksum mismatch in the texture bundle: " + path + L" (download the bundle again)");
        return false;
    }
    const std::wstring target = JoinPath(state.gameDir, TextureRelativePath(job.path));
    if (!WriteTextureFile(state, target, content, size)) {
        ReportFailure(state, L"could not write " + target);
        return false;
    }
    CountWritten(state, size);
    return true;
}

void DecodeJobs(ExtractionState& state, platform::LzmsDecompressor* decompressor) {
    std::unique_ptr<unsigned char[]> buffer;  // reused: grows to the largest entry this thread unpacks
    std::size_t capacity = 0;
    ExtractionJob job;
    while (state.queue.Pop(job)) {
        if (!RunJob(state, decompressor, job, buffer, capacity)) return;
    }
}

void DecoderLoop(ExtractionState& state) {
    platform::LzmsDecompressor* decompressor = platform::CreateLzmsDecompressor();
    if (!decompressor) {
        ReportFailure(state, L"could not start Windows' LZMS decompressor");
        return;
    }
    // An exception must not leave the thread (that ends the process): an
    // allocation failing anywhere in a job fails the extraction instead, with
    // the text the run gives such a failure elsewhere.
    try {
        DecodeJobs(state, decompressor);
    } catch (const std::bad_alloc&) {
        ReportFailure(state, L"not enough memory");
    } catch (...) {
        ReportFailure(state, L"unexpected failure while installing the textures");
    }
    platform::CloseLzmsDecompressor(decompressor);
}

struct CopyEntry {
    std::string path;
    std::string source;
};

// Reads one part front to back, queueing its stored and LZMS entries.
void ReadPart(ExtractionState& state, const BundlePart& part, std::uint32_t fileCount, std::set<std::string>& seen,
              std::vector<std::wstring>& relativePaths, std::vector<CopyEntry>& copies, std::uint32_t& jobs) {
    platform::InputFile file;
    if (!file.Open(part.path)) {
        ReportFailure(state, L"could not open " + part.path);
        return;
    }
    LogPrint(L"  textures: %ls\n", FileNameOf(part.path).c_str());
    unsigned char header[BundleHeaderBytes];
    std::uint64_t left = 0;  // bytes of the part after what has been read
    bool damaged = !file.Size(left) || left < sizeof header || !file.ReadExact(header, sizeof header);
    if (!damaged) left -= sizeof header;
    for (std::uint32_t i = 0; !damaged && i < part.entryCount && !state.queue.Failed(); ++i) {
        unsigned char entry[kEntryHeaderBytes];
        if (left < sizeof entry || !file.ReadExact(entry, sizeof entry)) {
            damaged = true;
            break;
        }
        left -= sizeof entry;
        ExtractionJob job;
        const std::size_t pathBytes = static_cast<std::size_t>(ReadLittleEndian(entry, 2));
        job.kind = entry[2];
        job.unpackedSize = ReadLittleEndian(entry + 4, 8);
        const std::uint64_t storedSize = ReadLittleEndian(entry + 12, 8);
        std::memcpy(job.digest, entry + 20, sizeof job.digest);
        // Data the part cannot hold is a short read to come: no memory is
        // set aside for it.
        if (pathBytes == 0 || job.kind > kCopy || job.unpackedSize > kMaxEntryBytes ||
            storedSize > kMaxEntryBytes || pathBytes + storedSize > left) {
            damaged = true;
            break;
        }
        left -= pathBytes + storedSize;
        job.path.resize(pathBytes);
        if (!file.ReadExact(job.path.data(), pathBytes)) {
            damaged = true;
            break;
        }
        try {
            job.data.resize(static_cast<std::size_t>(storedSize));
        } catch (const std::exception&) {
            ReportFailure(state, L"not enough memory to read " + Utf8ToWide(job.path));
            break;
        }
        if (storedSize > 0 && !file.ReadExact(job.data.data(), job.data.size())) {
            damaged = true;
            break;
        }
        if (!IsAllowedTexturePath(job.path) || !seen.insert(job.path).second) {
            ReportFailure(state, L"unexpected path in the texture bundle: " + Utf8ToWide(job.path));
            break;
        }
        relativePaths.push_back(TextureRelativePath(job.path));
        if (job.kind == kCopy) {
            std::string source(job.data.begin(), job.data.end());
            if (!IsAllowedTexturePath(source)) {
                ReportFailure(state, L"unexpected path in the texture bundle: " + Utf8ToWide(source));
                break;
            }
            copies.push_back({job.path, std::move(source)});
            continue;
        }
        if (!state.queue.Push(job)) break;
        if (++jobs % kProgressEvery == 0) LogPrint(L"  textures: %u of %u files\n", jobs, fileCount);
    }
    file.Close();
    if (damaged)
        ReportFailure(state, L"the texture bundle file is damaged: " + part.path + L" (download it again)");
}

void CopyEntries(ExtractionState& state, const std::vector<CopyEntry>& copies) {
    for (const CopyEntry& copy : copies) {
        if (state.queue.Failed()) return;
        const std::wstring source = JoinPath(state.gameDir, TextureRelativePath(copy.source));
        const std::wstring target = JoinPath(state.gameDir, TextureRelativePath(copy.path));
        std::uint64_t bytes = 0;
        platform::InputFile sourceFile;
        if (sourceFile.Open(source)) sourceFile.Size(bytes);
        sourceFile.Close();
        // Copied onto a free name, never through a temporary one that a run
        // cut short would leave behind: the file is new, and noted so.
        if (!state.changes && IsFile(target)) platform::RemoveFile(target);
        if (!PrepareTarget(state, target) || !NoteNew(state.changes ? state.changes->disk : nullptr, target) ||
            !platform::CopyFileTo(source, target, false)) {
            ReportFailure(state, L"could not write " + target);
            return;
        }
        state.textureFiles.Add(target);
        CountWritten(state, bytes);
    }
}

}  // namespace

bool ExtractTextureBundle(const std::wstring& gameDir, const TextureBundle& bundle,
                          std::vector<std::wstring>& relativePaths, JournalFiles& textureFiles,
                          TextureChanges* changes) {
    if (!platform::LzmsAvailable()) {
        LogError(L"error: the textures need Windows 8 or later (cabinet.dll compression)\n");
        return false;
    }
    std::uint64_t freeBytes = 0;
    if (platform::FreeBytesForUser(gameDir, freeBytes) && freeBytes < bundle.unpackedBytes + kSpareDiskBytes) {
        LogError(L"error: not enough free disk space for the textures: %llu MB needed, %llu MB free\n",
                 static_cast<unsigned long long>(bundle.unpackedBytes / 1048576 + 512),
                 static_cast<unsigned long long>(freeBytes / 1048576));
        return false;
    }

    // The run is the only writer of the texture folders: each folder's names
    // are read once, not once for every file made in it.
    const platform::FolderNameCache names;
    ExtractionState state(gameDir, textureFiles, changes);
    std::vector<std::wstring> listed;
    if (changes && ReadTextureList(gameDir, listed))
        for (const std::wstring& relative : listed) state.listed.insert(AsciiLower(JoinPath(gameDir, relative)));
    state.progress.fileCount = bundle.fileCount;
    state.progress.bytesTotal = bundle.unpackedBytes;
    const unsigned threadCount = std::min(std::max(platform::HardwareThreads(), 1u), kMaxDecoderThreads);
    // Every thread started is joined below, also when a later one cannot
    // start: the failure makes the started ones end without taking a job.
    std::vector<std::thread> threads(threadCount);
    for (std::thread& thread : threads) {
        if (!platform::StartThread(thread, [&state] { DecoderLoop(state); })) {
            ReportFailure(state, L"could not start the texture decoder threads");
            break;
        }
    }

    std::set<std::string> seen;
    std::vector<CopyEntry> copies;
    std::uint32_t jobs = 0;
    try {
        for (const BundlePart& part : bundle.parts) {
            if (state.queue.Failed()) break;
            ReadPart(state, part, bundle.fileCount, seen, relativePaths, copies, jobs);
        }
    } catch (const std::exception&) {
        ReportFailure(state, L"not enough memory to read the texture bundle");
    }
    state.queue.Finish();
    for (std::thread& thread : threads)
        if (thread.joinable()) thread.join();

    CopyEntries(state, copies);
    if (!state.queue.Failed() && relativePaths.size() != bundle.fileCount)
        ReportFailure(state, L"the texture bundle lists " + std::to_wstring(bundle.fileCount) +
                                 L" files but holds " + std::to_wstring(relativePaths.size()));
    if (state.queue.Failed()) {
        LogError(L"error: %ls\n", state.queue.FirstError().c_str());
        return false;
    }
    LogPrint(L"Upscaled textures: %zu files installed (%llu MB)\n", relativePaths.size(),
             static_cast<unsigned long long>(bundle.unpackedBytes / 1048576));
    return true;
}

}  // namespace vt4
