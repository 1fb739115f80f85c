#include "media/texture_queue.h"

#include <utility>

namespace vt4 {

bool ExtractionQueue::Push(ExtractionJob& job) {
    const std::uint64_t size = job.data.size();
    {
        std::unique_lock<std::mutex> guard(lock_);
        wake_.wait(guard, [&] {
            const bool full = jobs_.size() >= maxJobs_ || (!jobs_.empty() && bytes_ + size > maxBytes_);
            return failed_.load() || !full;
        });
        if (failed_) return false;
        jobs_.push_back(std::move(job));
        bytes_ += size;
    }
    wake_.notify_all();
    return true;
}

bool ExtractionQueue::Pop(ExtractionJob& job) {
    {
        std::unique_lock<std::mutex> guard(lock_);
        wake_.wait(guard, [&] { return !jobs_.empty() || done_ || failed_.load(); });
        if (failed_ || jobs_.empty()) return false;
        job = std::move(jobs_.front());
        jobs_.pop_front();
        bytes_ -= job.data.size();
    }
    wake_.notify_all();  // a reader waiting for room goes on
    return true;
}

void ExtractionQueue::Finish() {
    {
        std::lock_guard<std::mutex> guard(lock_);
        done_ = true;
    }
    wake_.notify_all();
}

void ExtractionQueue::Fail(const std::wstring& text) noexcept {
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (!failed_.exchange(true)) {
            try {
                firstError_ = text;
            } catch (...) {
                errorLost_ = true;
            }
        }
    }
    wake_.notify_all();
}

std::wstring ExtractionQueue::FirstError() {
    std::lock_guard<std::mutex> guard(lock_);
    return errorLost_ ? L"not enough memory" : firstError_;
}

std::size_t ExtractionQueue::QueuedJobs() {
    std::lock_guard<std::mutex> guard(lock_);
    return jobs_.size();
}

std::uint64_t ExtractionQueue::QueuedBytes() {
    std::lock_guard<std::mutex> guard(lock_);
    return bytes_;
}

}  // namespace vt4
