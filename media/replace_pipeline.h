// Writing a series of large new files (the movies) at the speed of the disk.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "core/game_folder.h"
#include "platform/new_files.h"

namespace vt4 {

// Writes noted files of the game folder, each under a new name beside its own
// and moved onto its name once whole (NotedFile::CreateBeside, PutInPlace),
// while the disk writes the files back one after the other beside the
// program: each file is written and handed to the flush queue, which holds
// it until it is moved onto its name, in the order they came, when Finish is
// called (or earlier, when the queue is full or a name comes again).
// Each file is still flushed before it is moved, and each move is written
// through.
//
// Writing all files ahead of their moves is what keeps the disk busy: a move
// flushes its folder, and on a journalling file system that flush waits for
// the data of every file being written back at the time.
//
// Every change on the disk happens on the calling thread, in the order of the
// calls (the new files as they are added, then the moves), so that a crash or
// an injected fault at any point finds the same state every time; only the
// flushes run beside it. Each change is made through the game folder: found
// below the held folder without following a link, whenever one was swapped in.
//
// After a failure nothing more happens: the flushes in progress are waited
// for and every new file not moved is removed. The same happens when the
// object goes, so an exception on the way leaves no flush running and no new
// file behind.
class ReplacePipeline {
public:
    explicit ReplacePipeline(const GameFolder& folder) : folder_(folder), flushes_(kMaxWaiting) {}
    ~ReplacePipeline();
    ReplacePipeline(const ReplacePipeline&) = delete;
    ReplacePipeline& operator=(const ReplacePipeline&) = delete;

    // Writes `size` bytes for `file` beside its name and hands them to the
    // flush queue.
    bool Add(const NotedFile& file, const void* data, std::size_t size);
    // Moves every waiting file onto its name, in the order they were added.
    bool Finish();
    // Gives up: waits for the flushes and removes the new files not moved.
    void Abandon() noexcept;

    // The names (relative to the game folder) that now hold their new bytes,
    // in the order they were moved, a name whose move took place but whose
    // flush after the move failed too.
    const std::vector<std::wstring>& Moved() const { return moved_; }
    // The name whose write, flush or move failed last; empty when none did.
    const std::wstring& Failed() const { return failed_; }

    // Files that may wait at once (each holds an open file).
    static constexpr std::size_t kMaxWaiting = 32;

private:
    // A new file and the noted name it goes onto.
    struct Entry : platform::QueuedFile {
        NotedFile noted;
    };
    // The queue holds nothing else.
    static Entry& AsEntry(platform::QueuedFile& item) { return static_cast<Entry&>(item); }
    static const Entry& AsEntry(const platform::QueuedFile& item) { return static_cast<const Entry&>(item); }

    bool MoveWaiting();
    bool Fail(const std::wstring& relative);
    void Drop(platform::QueuedFile& item) noexcept;

    const GameFolder& folder_;
    std::unique_ptr<platform::QueuedFile> writing_;  // an Entry being created and written
    std::vector<std::wstring> moved_;
    std::wstring failed_;
    // The entries written and not yet moved; goes first, waiting for every
    // flush.
    platform::FlushQueue flushes_;
};

}  // namespace vt4
