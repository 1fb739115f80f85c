#include "media/texture_extract.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <utility>

#include "core/game_folder.h"
#include "core/paths.h"
#include "core/progress.h"
#include "core/runlog.h"
#include "core/text.h"
#include "media/bundle_format.h"
#include "media/texture_paths.h"
#include "media/texture_queue.h"
#include "media/texture_targets.h"
#include "platform/lzms.h"
#include "platform/name_cache.h"
#include "platform/new_files.h"
#include "platform/digests.h"
#include "platform/locations.h"
#include "platform/processes.h"
#include "platform/streams.h"
#include "platform/threads.h"
#include "platform/display_path.h"

namespace vt4 {

namespace {

constexpr std::size_t kMaxQueuedJobs = 32;
constexpr std::uint64_t kSpareDiskBytes = 536870912;
constexpr unsigned kMaxDecoderThreads = 8;
constexpr std::uint32_t kProgressEvery = 2000;

struct CopyEntry {
    std::string path;
    std::string source;
};

// The copy entries, made by the decoder threads once every stored and LZMS
// entry is written: a copy only reads its source, so the copies share out
// among the threads while the last files' flushes go on, instead of one
// after the other on the reader once the decoders have ended.
class SharedCopies {
public:
    // `names` and `copies` are complete once the reader has finished the
    // queue (ExtractionQueue::Finish), and read only after that.
    SharedCopies(const bundle::EntryNames& names, const std::vector<CopyEntry>& copies, unsigned decoders)
        : names_(names), copies_(copies), decoding_(decoders) {}

    // A decoder has written its last entry, or ended early.
    void DecoderDone() {
        {
            std::lock_guard<std::mutex> guard(lock_);
            --decoding_;
        }
        allDecoded_.notify_all();
    }
    // Waits until no decoder writes any more: every copy's source is then
    // complete.
    void WaitDecoded() {
        std::unique_lock<std::mutex> guard(lock_);
        allDecoded_.wait(guard, [this] { return decoding_ == 0; });
    }
    // The next copy not taken by another thread, or null.
    const CopyEntry* Take() {
        const std::size_t at = next_.fetch_add(1);
        return at < copies_.size() ? &copies_[at] : nullptr;
    }
    const bundle::EntryNames& names() const { return names_; }

private:
    const bundle::EntryNames& names_;
    const std::vector<CopyEntry>& copies_;
    std::mutex lock_;
    std::condition_variable allDecoded_;
    unsigned decoding_;
    std::atomic<std::size_t> next_{0};
};

struct ExtractionState {
    ExtractionState(const GameFolder& game, SharedFileList* kept)
        : folder(game), gameDir(game.Path()), keptAsBackup(kept) {}

    // The files the installed list names, full paths in lower case: an
    // older bundle's, set aside; any other file under an entry's name is the
    // user's, kept as a backup.
    ListedFiles listed;

    ExtractionQueue queue{kMaxQueuedJobs, MaxQueuedTextureBytes};
    const GameFolder& folder;  // every change goes through it
    const std::wstring& gameDir;
    SharedFileList* keptAsBackup;  // safe to add to from several threads; may be null

    std::mutex progressLock;
    ProgressStep* progress = nullptr;  // while the files are written

    // Folders are made by one thread at a time: two decoders that need one
    // new folder must not both make it, nor both note it in the change
    // record. The folders of files written so far need no second look; once
    // the files are written they are the folders to flush.
    std::mutex foldersLock;
    ReadyFolders readyFolders;

    SharedCopies* copies = nullptr;  // set before the decoders start
};

void ReportFailure(ExtractionState& state, const std::wstring& text) { state.queue.Fail(text); }

void CountWritten(ExtractionState& state, std::uint64_t bytes) {
    std::lock_guard<std::mutex> guard(state.progressLock);
    if (state.progress) state.progress->Advance(bytes, 1);
}

// Makes the folders of `target` (below the game folder), each noted first.
FolderChange MakeTargetFolders(ExtractionState& state, const std::wstring& target) {
    const std::size_t separator = target.find_last_of(L"\\/");
    const std::wstring folder =
        state.folder.FullPath(separator == std::wstring::npos ? std::wstring() : target.substr(0, separator));
    std::lock_guard<std::mutex> guard(state.foldersLock);
    if (state.readyFolders.Holds(state.gameDir, folder)) return {};
    const FolderChange made = state.folder.MakeFoldersOf(target);
    if (made) state.readyFolders.Add(state.gameDir, folder);
    return made;
}

// Makes the target's folders and moves a file already at the target aside,
// so that a failed run can put it back. With `asides`, an older bundle's
// file is added to it instead, to be set aside with others at once before
// the new file is made.
FolderChange PrepareTarget(ExtractionState& state, const std::wstring& target,
                           std::vector<std::wstring>* asides = nullptr) {
    if (const FolderChange made = MakeTargetFolders(state, target); !made) return made;
    if (!state.folder.IsFile(target)) return {};
    // A file the installed list names is an older bundle's: set aside, and
    // deleted once the run has succeeded. Any other is the user's own: kept
    // as a backup that the uninstall puts back.
    const std::wstring backupName = target + BackupSuffix;
    if (!state.listed.Holds(state.folder.FullPath(target)) && !state.folder.IsFile(backupName)) {
        const FolderChange moved = state.folder.Move(target, backupName, false);
        if (moved && state.keptAsBackup) state.keptAsBackup->Add(state.folder.FullPath(target));
        return moved;
    }
    if (asides) {
        asides->push_back(target);
        return {};
    }
    return state.folder.Move(target, target + TextureAsideSuffix, true);
}

void ReportRefused(ExtractionState& state, const std::wstring& target, const FolderChange& why) {
    ReportFailure(state, L"could not write " + state.folder.FullPath(target) +
                             (why.refusal == FolderChange::Refusal::Contained ? L": " + why.Text() : L""));
}

// Where an entry's file goes, below the game folder: a name that no folder on
// the way that is a link (a folder of the texture folders may have been
// replaced by one) leads away from, else the extraction fails, naming it.
bool ResolveTarget(ExtractionState& state, const std::string& path, platform::ContainedUse use, std::wstring& target) {
    target = TextureRelativePath(path);
    platform::HeldName found;
    platform::Containment why = state.folder.Look(target, found);
    if (why == platform::Containment::Inside) {
        if (found.kind == platform::HeldKind::Link || found.kind == platform::HeldKind::Folder ||
            found.kind == platform::HeldKind::Other)
            why = platform::Containment::NotAFile;
        else if (use == platform::ContainedUse::Change && found.links > 1) why = platform::Containment::HardLinked;
    }
    if (why == platform::Containment::Inside) return true;
    ReportFailure(state, L"could not write " + state.folder.FullPath(target) + L": " + platform::ContainmentText(why));
    return false;
}

// A decoder's files written in full wait for their flush in a queue of its
// own, beside the decoder, which writes the next entry meanwhile: at most
// kFlushesBehind at once, which bounds the open files. Every one is waited
// for before the decoder ends.
constexpr std::size_t kFlushesBehind = 64;

// Waits for the oldest file's flush and lets the file go: false after
// reporting the failure when it could not be flushed.
bool FlushOldest(ExtractionState& state, platform::FlushQueue& flushes) {
    const bool flushed = flushes.WaitOldest();
    const std::unique_ptr<platform::QueuedFile> item = flushes.TakeOldest();
    if (flushed) return true;
    ReportFailure(state, L"could not write " + item->file.Path());  // the full path of the file
    return false;
}

// Hands `item`, written in full, over to be flushed and closed. False after
// reporting the failure when the flush of an earlier file failed.
bool FlushBehind(ExtractionState& state, platform::FlushQueue& flushes, std::unique_ptr<platform::QueuedFile>&& item) {
    flushes.Add(std::move(item));
    return !flushes.Full() || FlushOldest(state, flushes);
}

// Waits for every file handed over: false after reporting the first that
// could not be flushed.
bool FlushAll(ExtractionState& state, platform::FlushQueue& flushes) {
    bool flushed = true;
    while (!flushes.Empty()) flushed = FlushOldest(state, flushes) && flushed;
    return flushed;
}

// One entry's file, written as its content is checked: its folders were made
// and its name noted by the reader (NotedAhead); the file is made on the
// first piece, so an entry of one piece is written only intact
// (bundle::CheckEntryContent), and a longer one that fails goes again.
class EntryOutput {
public:
    EntryOutput(ExtractionState& state, const ExtractionJob& job) : state_(state), job_(job) {}

    std::wstring target() const { return state_.folder.FullPath(job_.target); }

    bool Take(const unsigned char* data, std::size_t size) {
        if (!file_ && !Open()) return false;
        return file_->file.Write(data, size);
    }

    // The content is complete and intact: keeps the file (an empty entry's
    // is made here), its flush handed to `flushes`. False when it cannot be
    // written.
    bool Finish(platform::FlushQueue& flushes) {
        if (!file_ && !Open()) return false;  // an empty entry
        // On the disk before the run can commit (the extraction waits for
        // every flush): a crash after it must not find a texture the journal
        // no longer undoes half written.
        return FlushBehind(state_, flushes, std::move(file_));
    }

    // The entry failed: a file begun goes again.
    void Discard() {
        if (!file_) return;
        file_->file.Close();
        file_.reset();
        state_.folder.RemoveOwn(job_.target);
    }

private:
    bool Open() {
        auto file = std::make_unique<platform::QueuedFile>();
        if (!job_.noted.Create(file->file)) return false;
        file_ = std::move(file);
        return true;
    }

    ExtractionState& state_;
    const ExtractionJob& job_;
    std::unique_ptr<platform::QueuedFile> file_;  // while it is written
};

// Checks and writes one job, block by block: besides the job's own data,
// memory is one block of at most 64 MiB. False after reporting its failure.
bool RunJob(ExtractionState& state, platform::LzmsDecompressor* decompressor, const ExtractionJob& job,
            platform::LzmsScratch& scratch, platform::FlushQueue& flushes) {
    const std::wstring path = Utf8ToWide(job.path);
    EntryOutput output(state, job);
    const bundle::ContentCheck check = bundle::CheckEntryContent(
        job, decompressor, scratch,
        [&output](const unsigned char* data, std::size_t size) { return output.Take(data, size); });
    if (check == bundle::ContentCheck::Intact) {
        if (output.Finish(flushes)) {
            CountWritten(state, job.unpackedSize);
            return true;
        }
        // An earlier file's flush failed (reported), or this one's could not
        // be begun.
        if (state.queue.Failed()) return false;
    }
    output.Discard();
    switch (check) {
        case bundle::ContentCheck::WrongSize:
            ReportFailure(state, L"damaged entry in the texture bundle: " + path);
            break;
        case bundle::ContentCheck::Damaged:
            ReportFailure(state, L"damaged data in the texture bundle: " + path + L" (download the bundle again)");
            break;
        case bundle::ContentCheck::Mismatch:
            ReportFailure(state, L"checksum mismatch in the texture bundle: " + path + L" (download the bundle again)");
            break;
        case bundle::ContentCheck::NoMemory: ReportFailure(state, L"not enough memory to unpack " + path); break;
        case bundle::ContentCheck::Intact:
        case bundle::ContentCheck::Stopped: ReportFailure(state, L"could not write " + output.target()); break;
    }
    return false;
}

// A copy entry's source and target below the game folder, checked and its
// target ready (folders made, a file in the way set aside).
struct ReadyCopy {
    std::wstring source;
    std::wstring target;
};

// False after reporting its failure.
bool PrepareCopy(ExtractionState& state, const CopyEntry& copy, ReadyCopy& ready) {
    // Only a file this run wrote and checked is copied, never one that
    // was in the folder before.
    if (!state.copies->names().IsContentSource(copy.source)) {
        ReportFailure(state, L"could not write " + JoinPath(state.gameDir, TextureRelativePath(copy.path)));
        return false;
    }
    if (!ResolveTarget(state, copy.source, platform::ContainedUse::Read, ready.source) ||
        !ResolveTarget(state, copy.path, platform::ContainedUse::Change, ready.target))
        return false;
    // Copied onto a free name, never through a temporary one that a run
    // cut short would leave behind: the file is new, and noted so.
    if (const FolderChange prepared = PrepareTarget(state, ready.target); !prepared) {
        ReportRefused(state, ready.target, prepared);
        return false;
    }
    return true;
}

// Writes the noted copies of `group`, each flushed beside this thread as the
// decoded entries are. False after reporting a failure.
bool WriteCopies(ExtractionState& state, const std::vector<ReadyCopy>& group, platform::FlushQueue& flushes) {
    std::vector<std::wstring> targets;
    targets.reserve(group.size());
    for (const ReadyCopy& copy : group) targets.push_back(copy.target);
    std::vector<NotedFile> noted;
    if (const FolderChange note = state.folder.NoteNewFiles(targets, noted); !note) {
        ReportRefused(state, targets.front(), note);
        return false;
    }
    std::vector<unsigned char> bytes;
    for (std::size_t i = 0; i < group.size(); ++i) {
        FolderChange copied = state.folder.Read(group[i].source, bytes);
        auto item = std::make_unique<platform::QueuedFile>();
        if (copied) copied = noted[i].Create(item->file);
        if (copied && !item->file.Write(bytes.data(), bytes.size())) {
            copied = {FolderChange::Refusal::Failed, platform::Containment::Inside};
            item->file.Close();
            state.folder.RemoveOwn(group[i].target);
        }
        if (!copied) {
            ReportRefused(state, group[i].target, copied);
            return false;
        }
        if (!FlushBehind(state, flushes, std::move(item))) return false;
        CountWritten(state, bytes.size());
    }
    return true;
}

// Makes the copies no other thread has taken, until none is left or the
// extraction has failed: a few at a time, their new files noted together
// with one flush of the run's journal, as the reader notes the other
// entries'.
void MakeCopies(ExtractionState& state, platform::FlushQueue& flushes) {
    constexpr std::size_t kCopiesNotedAtOnce = 16;
    std::vector<ReadyCopy> group;
    for (;;) {
        group.clear();
        while (group.size() < kCopiesNotedAtOnce) {
            const CopyEntry* copy = state.copies->Take();
            if (!copy) break;
            ReadyCopy ready;
            if (state.queue.Failed() || !PrepareCopy(state, *copy, ready)) return;
            group.push_back(std::move(ready));
        }
        if (group.empty() || !WriteCopies(state, group, flushes)) return;
    }
}

// Tells the other decoders once this one writes no more entries: when its
// queue ran out, or when it ended early in any way.
class DecodingDone {
public:
    explicit DecodingDone(SharedCopies& copies) : copies_(copies) {}
    DecodingDone(const DecodingDone&) = delete;
    DecodingDone& operator=(const DecodingDone&) = delete;
    ~DecodingDone() { Tell(); }
    void Tell() {
        if (told_) return;
        told_ = true;
        copies_.DecoderDone();
    }

private:
    SharedCopies& copies_;
    bool told_ = false;
};

void DecodeJobs(ExtractionState& state, platform::LzmsDecompressor* decompressor, DecodingDone& decoded) {
    platform::LzmsScratch scratch;                 // reused: one block, the largest this thread has unpacked
    platform::FlushQueue flushes(kFlushesBehind);  // waits for every flush when the decoder ends early
    ExtractionJob job;
    while (state.queue.Pop(job)) {
        if (!RunJob(state, decompressor, job, scratch, flushes)) return;
    }
    // An empty queue that has not failed is one the reader has finished:
    // the copies are all known. They are made once every entry is written,
    // while this thread's last flushes go on.
    decoded.Tell();
    if (!state.queue.Failed()) {
        state.copies->WaitDecoded();
        MakeCopies(state, flushes);
    }
    FlushAll(state, flushes);
}

void DecoderLoop(ExtractionState& state) {
    DecodingDone decoded(*state.copies);
    platform::LzmsDecompressor* decompressor = platform::CreateLzmsDecompressor();
    if (!decompressor) {
        ReportFailure(state, L"could not start Windows' LZMS decompressor");
        return;
    }
    // An exception must not leave the thread (that ends the process): an
    // allocation failing anywhere in a job fails the extraction instead, with
    // the text the run gives such a failure elsewhere.
    try {
        DecodeJobs(state, decompressor, decoded);
    } catch (const std::bad_alloc&) {
        ReportFailure(state, L"not enough memory");
    } catch (...) {
        ReportFailure(state, L"unexpected failure while installing the textures");
    }
    platform::CloseLzmsDecompressor(decompressor);
}

// The relative path of every entry, in the bundle's order, handed to the
// callback that writes the installed list as it goes, and counted. The
// callback's false is a list that could not be written.
struct ListedPaths {
    const std::function<bool(const std::wstring&)>* each = nullptr;
    std::size_t count = 0;

    bool Add(const std::string& entryPath) {
        ++count;
        return (*each)(TextureRelativePath(entryPath));
    }
};

// The reader prepares each stored and LZMS entry's target ahead of its
// decoder (resolved, its folders made, a file in the way moved aside) and
// notes the new files of several entries at once, with one flush of the
// run's journal, before it queues them: a note is durable before its file is
// made, and a crash before that finds a note of nothing, which undoes to
// nothing.
class NotedAhead {
public:
    // Prepares `entry` and keeps it until the next hand-over. False after
    // reporting a failure; an allocation failing on the way fails the
    // extraction with the text the decoders give it.
    bool Add(ExtractionState& state, bundle::Entry&& entry) {
        try {
            return Prepare(state, std::move(entry));
        } catch (const std::bad_alloc&) {
            ReportFailure(state, L"not enough memory");
            return false;
        }
    }

    // Notes the new files kept and queues them for the decoders. False after
    // reporting a failure.
    bool HandOver(ExtractionState& state) {
        try {
            return NoteAndQueue(state);
        } catch (const std::bad_alloc&) {
            ReportFailure(state, L"not enough memory");
            return false;
        }
    }

private:
    // Enough to share a flush among many small files, little enough that the
    // decoders do not wait for the next jobs.
    static constexpr std::size_t kJobs = 16;
    static constexpr std::uint64_t kBytes = 8u << 20;

    bool Prepare(ExtractionState& state, bundle::Entry&& entry) {
        ExtractionJob job;
        static_cast<bundle::Entry&>(job) = std::move(entry);
        if (!ResolveTarget(state, job.path, platform::ContainedUse::Change, job.target)) return false;
        if (const FolderChange prepared = PrepareTarget(state, job.target, &asides_); !prepared) {
            ReportRefused(state, job.target, prepared);
            return false;
        }
        bytes_ += job.data.size();
        jobs_.push_back(std::move(job));
        return (jobs_.size() < kJobs && bytes_ < kBytes) || NoteAndQueue(state);
    }

    bool NoteAndQueue(ExtractionState& state) {
        if (jobs_.empty()) return true;
        // The older bundle's files under the new names go aside first, noted
        // together. Their folders are those of the new files, flushed once
        // at the end of the step, before the run commits.
        if (!asides_.empty()) {
            std::vector<FolderChange> each;
            state.folder.SetAsideAll(asides_, TextureAsideSuffix, each, false);
            for (std::size_t i = 0; i < each.size(); ++i)
                if (!each[i]) {
                    ReportRefused(state, asides_[i], each[i]);
                    return false;
                }
            asides_.clear();
        }
        std::vector<std::wstring> targets;
        for (const ExtractionJob& job : jobs_) targets.push_back(job.target);
        std::vector<NotedFile> noted;
        if (const FolderChange note = state.folder.NoteNewFiles(targets, noted); !note) {
            ReportRefused(state, targets.front(), note);
            return false;
        }
        for (std::size_t i = 0; i < jobs_.size(); ++i) {
            jobs_[i].noted = std::move(noted[i]);
            if (!state.queue.Push(jobs_[i])) return false;
        }
        jobs_.clear();
        bytes_ = 0;
        return true;
    }

    std::vector<ExtractionJob> jobs_;
    std::vector<std::wstring> asides_;  // of the jobs, to set aside before they are queued
    std::uint64_t bytes_ = 0;
};

// Reads one part front to back, handing its stored and LZMS entries to the
// decoders through `ahead`.
void ReadPart(ExtractionState& state, const TextureBundle& bundle, const BundlePart& part, bundle::EntryNames& names,
              ListedPaths& listed, std::vector<CopyEntry>& copies, NotedAhead& ahead, std::uint32_t& jobs) {
    // Every part carries the counts of the bundle (discovery keeps the last
    // part's), and the header discovery read.
    bundle::PartHeader expected = HeaderOf(part);
    expected.partCount = bundle.partCount;
    expected.fileCount = bundle.fileCount;
    expected.unpackedBytes = bundle.unpackedBytes;
    bundle::PartReader reader(part.path, expected);
    if (!reader.Opened()) {
        ReportFailure(state, L"could not open " + part.path);
        return;
    }
    LogPrint(L"  textures: %ls\n", FileNameOf(part.path).c_str());
    bool damaged = false;
    bundle::Entry entry;
    while (!state.queue.Failed()) {
        const bundle::PartReader::Step step = reader.Next(entry);
        if (step == bundle::PartReader::Step::End) break;
        if (step == bundle::PartReader::Step::NoMemory) {
            ReportFailure(state, L"not enough memory to read " + Utf8ToWide(entry.path));
            break;
        }
        // A part that cannot be read to its end, an entry header that breaks
        // a rule, and bytes after the last entry are all damage.
        if (step != bundle::PartReader::Step::Entry) {
            damaged = true;
            break;
        }
        const auto kind = static_cast<bundle::EntryKind>(entry.kind);
        const bundle::EntryNames::Verdict verdict = names.Add(entry.path, kind);
        if (verdict == bundle::EntryNames::Verdict::Unexpected) {
            ReportFailure(state, L"unexpected path in the texture bundle: " + Utf8ToWide(entry.path));
            break;
        }
        // Two entries that name one file on Windows and in Wine prefixes
        // (which one would win is chance), or a file and a folder of one
        // name, which cannot both be written.
        if (verdict != bundle::EntryNames::Verdict::Accepted) {
            damaged = true;
            break;
        }
        if (!listed.Add(entry.path)) {
            ReportFailure(state, std::wstring(L"could not write ") + TextureListName);
            break;
        }
        if (kind == bundle::EntryKind::Copy) {
            std::string source(entry.data.begin(), entry.data.end());
            if (!IsAllowedTexturePath(source)) {
                ReportFailure(state, L"unexpected path in the texture bundle: " + Utf8ToWide(source));
                break;
            }
            copies.push_back({entry.path, std::move(source)});
            continue;
        }
        if (!ahead.Add(state, std::move(entry))) break;
        if (++jobs % kProgressEvery == 0) LogPrint(L"  textures: %u of %u files\n", jobs, bundle.fileCount);
    }
    if (damaged) ReportFailure(state, L"the texture bundle file is damaged: " + part.path + L" (download it again)");
}

}  // namespace

namespace {

bool Extract(const GameFolder& folder, const TextureBundle& bundle, ListedPaths& listedPaths,
             SharedFileList* keptAsBackup) {
    const std::wstring& gameDir = folder.Path();
    if (!platform::LzmsAvailable()) {
        LogError(L"error: %ls\n", TexturesNeedWindows8);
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
    ExtractionState state(folder, keptAsBackup);
    state.listed.Read(gameDir);
    // The step ends before the run's lines about its outcome.
    auto progress = std::make_unique<ProgressStep>(L"Upscaled textures", bundle.unpackedBytes, bundle.fileCount);
    state.progress = progress.get();
    const unsigned threadCount = std::min(std::max(platform::HardwareThreads(), 1u), kMaxDecoderThreads);
    bundle::EntryNames entryNames;
    std::vector<CopyEntry> copies;
    SharedCopies sharedCopies(entryNames, copies, threadCount);
    state.copies = &sharedCopies;
    // Every thread started is joined below, also when a later one cannot
    // start: the failure makes the started ones end without taking a job.
    std::vector<std::thread> threads(threadCount);
    for (std::thread& thread : threads) {
        if (!platform::StartThread(thread, [&state] { DecoderLoop(state); })) {
            ReportFailure(state, L"could not start the texture decoder threads");
            break;
        }
    }
    for (const std::thread& thread : threads)
        if (!thread.joinable()) sharedCopies.DecoderDone();  // never started
    std::uint32_t jobs = 0;
    try {
        NotedAhead ahead;
        for (const BundlePart& part : bundle.parts) {
            if (state.queue.Failed()) break;
            ReadPart(state, bundle, part, entryNames, listedPaths, copies, ahead, jobs);
        }
        if (!state.queue.Failed()) ahead.HandOver(state);
    } catch (const std::exception&) {
        ReportFailure(state, L"not enough memory to read the texture bundle");
    }
    state.queue.Finish();
    for (std::thread& thread : threads)
        if (thread.joinable()) thread.join();

    state.progress = nullptr;
    progress.reset();
    if (!state.queue.Failed() && listedPaths.count != bundle.fileCount)
        ReportFailure(state, L"the texture bundle lists " + std::to_wstring(bundle.fileCount) + L" files but holds " +
                                 std::to_wstring(listedPaths.count));
    if (state.queue.Failed()) {
        LogError(L"error: %ls\n", state.queue.FirstError().c_str());
        return false;
    }
    std::wstring unflushed;
    if (!FlushTextureFolders(folder, state.readyFolders, unflushed)) {
        LogError(L"error: could not write %ls\n", platform::DisplayPath(unflushed).c_str());
        return false;
    }
    LogPrint(L"Upscaled textures: %zu files installed (%llu MB)\n", listedPaths.count,
             static_cast<unsigned long long>(bundle.unpackedBytes / 1048576));
    return true;
}

}  // namespace

bool ExtractTextureBundle(const GameFolder& folder, const TextureBundle& bundle,
                          const std::function<bool(const std::wstring&)>& eachPath, SharedFileList* keptAsBackup) {
    ListedPaths listed{&eachPath, 0};
    return Extract(folder, bundle, listed, keptAsBackup);
}

}  // namespace vt4
