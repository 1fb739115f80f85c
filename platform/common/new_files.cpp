// What both backends' new files share: WriteNewFile, FlushAndClose and the
// flush queue.
#include "platform/new_files.h"

#include <algorithm>

#include "platform/threads.h"

namespace vt4::platform {
namespace {

#ifdef _WIN32
// Under Wine a flush on a thread of its own measured no faster than the same
// flush inline (see the figures above kWriteThroughPiece in
// platform/win32/handle.h).
constexpr bool kFlushBeside = false;
#else
constexpr bool kFlushBeside = true;
#endif

}  // namespace

bool NewFile::FlushAndClose() {
    const bool flushed = Flush();
    return Close() && flushed;
}

bool WriteNewFile(const std::wstring& path, const void* data, std::size_t size) {
    NewFile file;
    return file.Create(path) && file.Write(data, size) && file.FlushAndClose();
}

FlushQueue::~FlushQueue() {
    WaitAll();
    {
        std::lock_guard<std::mutex> guard(lock_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void FlushQueue::Add(NewFile& file) {
    if (!threadTried_) {
        threadTried_ = true;
        threadRunning_ = kFlushBeside && StartThread(thread_, [this] { Run(); });
    }
    if (!threadRunning_) {
        // No thread to be had: the flush only loses its head start.
        const bool flushed = file.FlushAndClose();
        std::lock_guard<std::mutex> guard(lock_);
        jobs_.push_back({&file, true, true, flushed});
        return;
    }
    {
        std::lock_guard<std::mutex> guard(lock_);
        jobs_.push_back({&file});
    }
    changed_.notify_all();
}

bool FlushQueue::Wait(NewFile& file) {
    std::unique_lock<std::mutex> guard(lock_);
    const auto job = std::find_if(jobs_.begin(), jobs_.end(), [&](const Job& j) { return j.file == &file; });
    if (job == jobs_.end()) return false;
    changed_.wait(guard, [&] { return job->done; });
    const bool flushed = job->flushed;
    jobs_.erase(job);
    return flushed;
}

void FlushQueue::WaitAll() noexcept {
    std::unique_lock<std::mutex> guard(lock_);
    changed_.wait(guard, [&] { return std::all_of(jobs_.begin(), jobs_.end(), [](const Job& j) { return j.done; }); });
    jobs_.clear();
}

// The thread: flushes the files in the order they were handed over. A job
// stays in the list, where the caller's wait finds it, until it is waited for.
void FlushQueue::Run() {
    std::unique_lock<std::mutex> guard(lock_);
    for (;;) {
        const auto job = std::find_if(jobs_.begin(), jobs_.end(), [](const Job& j) { return !j.taken; });
        if (job == jobs_.end()) {
            if (stopping_) return;
            changed_.wait(guard);
            continue;
        }
        job->taken = true;
        NewFile& file = *job->file;
        guard.unlock();
        const bool flushed = file.FlushAndClose();
        guard.lock();
        job->done = true;
        job->flushed = flushed;
        changed_.notify_all();
    }
}

}  // namespace vt4::platform
