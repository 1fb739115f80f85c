// Replacing a series of large files (the movies) at the speed of the disk.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/files.h"

namespace vt4 {

// Replaces files one after the other as ReplaceFileContents does each, while
// the flush of one file overlaps the writing of the next: each file is still
// flushed before it is moved onto its name, and the move is written through.
// Every change on the disk happens on the calling thread, in the order of the
// calls (create and write the next temporary file, move the one before, start
// the next flush), so that a crash or an injected fault at any point finds
// the same state every time; only the wait for a flush runs beside it.
//
// After a failure nothing more happens: the flush in progress is waited for
// and every temporary file not moved is removed. The same happens when the
// object goes, so an exception on the way leaves no thread and no temporary
// file behind.
class ReplacePipeline {
public:
    ReplacePipeline() = default;
    ~ReplacePipeline();
    ReplacePipeline(const ReplacePipeline&) = delete;
    ReplacePipeline& operator=(const ReplacePipeline&) = delete;

    // Writes `size` bytes for `path` to its temporary file, then moves the
    // file added before onto its name and starts flushing this one.
    bool Add(const std::wstring& path, const void* data, std::size_t size);
    // Moves the file added last onto its name.
    bool Finish();
    // Gives up: waits for the flush and removes the temporary files not moved.
    void Abandon() noexcept;

    // The paths that now hold their new bytes, in the order they were moved,
    // a path whose move took place but whose flush after the move failed too.
    const std::vector<std::wstring>& Moved() const { return moved_; }
    // The path whose write, flush or move failed last; empty when none did.
    const std::wstring& Failed() const { return failed_; }

private:
    struct Entry {
        std::wstring path;
        platform::NewFile file;
    };

    bool MovePending();
    bool Fail(const std::wstring& path);

    std::unique_ptr<Entry> writing_;  // being created and written
    std::unique_ptr<Entry> pending_;  // written, being flushed, not yet moved
    platform::BackgroundFlush flush_;
    std::vector<std::wstring> moved_;
    std::wstring failed_;
};

}  // namespace vt4
