// The hand-over between the reader of a texture bundle and its decoder
// threads: a first-in first-out queue of entries bounded in jobs and in bytes,
// the reader's "done", and the first failure of the extraction. One lock and
// one condition variable serve it all; every wake-up is a wake-all, since the
// reader (waiting for room) and the decoders (waiting for work) share it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "core/game_folder.h"
#include "media/bundle_format.h"

namespace vt4 {

// One stored or LZMS entry waiting for a decoder; its data is owned by the
// job and moved along with it.
struct ExtractionJob : bundle::Entry {
    std::wstring target;  // the file it becomes (below the game folder), its folders made and its name free
    NotedFile noted;      // its note, which makes it
};

class ExtractionQueue {
public:
    // At most `maxJobs` waiting jobs holding at most `maxBytes` of data
    // together; a job larger than `maxBytes` goes through on its own, once the
    // queue is empty.
    ExtractionQueue(std::size_t maxJobs, std::uint64_t maxBytes) : maxJobs_(maxJobs), maxBytes_(maxBytes) {}
    ExtractionQueue(const ExtractionQueue&) = delete;
    ExtractionQueue& operator=(const ExtractionQueue&) = delete;

    // Waits for room, then takes the job over. False, with the job left as it
    // was, once the extraction has failed.
    bool Push(ExtractionJob& job);
    // Waits for the oldest job. False when the extraction has failed, or when
    // the reader has finished and nothing is left.
    bool Pop(ExtractionJob& job);
    // The reader has finished: the decoders end once the queue is empty.
    void Finish();

    // Records a failure: the first one's text is kept, later ones are dropped,
    // and every waiting thread wakes up to end. Never throws: when even the
    // text cannot be kept, the failure still counts.
    void Fail(const std::wstring& text) noexcept;
    bool Failed() const { return failed_.load(); }
    std::wstring FirstError();

    std::size_t QueuedJobs();
    std::uint64_t QueuedBytes();

private:
    const std::size_t maxJobs_;
    const std::uint64_t maxBytes_;
    std::mutex lock_;
    std::condition_variable wake_;
    std::deque<ExtractionJob> jobs_;
    std::uint64_t bytes_ = 0;
    bool done_ = false;
    std::atomic<bool> failed_{false};
    std::wstring firstError_;
    bool errorLost_ = false;
};

}  // namespace vt4
