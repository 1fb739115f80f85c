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

void FlushQueue::Add(std::unique_ptr<QueuedFile>&& item) {
    if (!threadTried_) {
        threadTried_ = true;
        threadRunning_ = kFlushBeside && StartThread(thread_, [this] { Run(); });
    }
    // The job is made before it takes the file: an allocation that fails
    // leaves the file with the caller, who removes it.
    std::list<Job> job(1);
    if (!threadRunning_) {
        // No thread to be had: the flush only loses its head start.
        Job& inline_ = job.front();
        inline_.flushed = item->file.FlushAndClose();
        inline_.taken = inline_.done = true;
    }
    job.front().item = std::move(item);
    {
        std::lock_guard<std::mutex> guard(lock_);
        jobs_.splice(jobs_.end(), job);
        ++count_;
    }
    if (threadRunning_) changed_.notify_all();
}

QueuedFile& FlushQueue::Oldest() {
    std::lock_guard<std::mutex> guard(lock_);
    return *jobs_.front().item;
}

bool FlushQueue::WaitOldest() {
    std::unique_lock<std::mutex> guard(lock_);
    const Job& oldest = jobs_.front();
    changed_.wait(guard, [&] { return oldest.done; });
    return oldest.flushed;
}

std::unique_ptr<QueuedFile> FlushQueue::TakeOldest() {
    std::unique_lock<std::mutex> guard(lock_);
    Job& oldest = jobs_.front();
    changed_.wait(guard, [&] { return oldest.done; });
    std::unique_ptr<QueuedFile> item = std::move(oldest.item);
    jobs_.pop_front();
    --count_;
    return item;
}

bool FlushQueue::Any(const std::function<bool(const QueuedFile&)>& match) const {
    std::lock_guard<std::mutex> guard(lock_);
    return std::any_of(jobs_.begin(), jobs_.end(), [&](const Job& job) { return match(*job.item); });
}

void FlushQueue::WaitAll() noexcept {
    std::unique_lock<std::mutex> guard(lock_);
    changed_.wait(guard, [&] { return std::all_of(jobs_.begin(), jobs_.end(), [](const Job& j) { return j.done; }); });
}

// The thread: flushes the files in the order they were handed over. A job
// stays in the list, where the caller finds it, until it is taken back.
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
        NewFile& file = job->item->file;
        guard.unlock();
        const bool flushed = file.FlushAndClose();
        guard.lock();
        job->done = true;
        job->flushed = flushed;
        changed_.notify_all();
    }
}

}  // namespace vt4::platform
