// New files: temporary files that no one else may have prepared, written
// whole or in steps and made durable, and the queue that owns them while
// their flushes go on and the program writes the next ones. Paths are taken
// as in whole_files.h.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace vt4::platform {

class HeldFolder;

// Writes a temporary file that no one else may have prepared: whatever is left
// at `path` (a file, or a link, which goes itself and is never followed) is
// removed first, then the file is created exclusively, written in full and
// made durable. Fails when the name cannot be freed or a write fails; what was
// written up to then stays. A mutating operation.
bool WriteNewFile(const std::wstring& path, const void* data, std::size_t size);

// A temporary file that no one else may have prepared, filled and flushed in
// steps, so that its flush can wait on another thread (see FlushQueue)
// while the program writes the next one. Create follows WriteNewFile's rules
// and is a mutating operation; WriteNewFile is Create, Write, Flush and Close.
class NewFile {
public:
    NewFile() = default;
    ~NewFile();
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    // Removes whatever is left at `path` (a file, or a link, which goes itself
    // and is never followed) and creates the file exclusively.
    bool Create(const std::wstring& path);
    // Writes all of `data` after what was written before; large files in
    // pieces whose writing back to the disk starts at once. What was written
    // up to a failure stays.
    bool Write(const void* data, std::size_t size);
    // Makes what was written durable.
    bool Flush();
    // Closes the file; false when closing reports an error.
    bool Close();
    // Flush, then Close: true when both succeeded.
    bool FlushAndClose();
    bool IsOpen() const { return handle_ != kInvalid; }
    const std::wstring& Path() const { return path_; }

private:
    friend struct Backend;
    friend bool CreateFileIn(NewFile& file, const HeldFolder& folder, const std::wstring& name);
    static constexpr std::intptr_t kInvalid = -1;
    std::intptr_t handle_ = kInvalid;
    std::wstring path_;
};

// A file handed to a FlushQueue. A caller that keeps more beside each file
// (the name to move it onto) derives from it, and casts the files it takes
// back to its own kind.
struct QueuedFile {
    virtual ~QueuedFile() = default;
    NewFile file;
};

// Owns the files written in full whose flush and close go on beside the
// caller, one after the other in the order they were handed over, on a
// thread of its own where that measured faster (else each at once), so that
// the disk writes files back while the program writes the next ones. Changes
// no name: the moves stay with the caller, who takes each file back, oldest
// first, once its flush is done.
//
// Each file holds an open file until it is taken back: at most `most` wait
// at once (Full), and a caller waits for the oldest before it hands over one
// more. Every call is the caller's, from one thread; the destructor waits for
// every flush before the files close.
class FlushQueue {
public:
    explicit FlushQueue(std::size_t most) : most_(most) {}
    ~FlushQueue();
    FlushQueue(const FlushQueue&) = delete;
    FlushQueue& operator=(const FlushQueue&) = delete;

    bool Empty() const { return count_ == 0; }
    bool Full() const { return count_ >= most_; }

    // Takes over `item`, its file written in full, to be flushed and closed.
    // When the queue cannot hold it (no memory), `item` stays the caller's.
    void Add(std::unique_ptr<QueuedFile>&& item);
    // The oldest file not taken back; the queue must not be empty.
    QueuedFile& Oldest();
    // Waits for the oldest file's flush: true when it was flushed and
    // closed. The file stays the oldest until taken back; the queue must not
    // be empty.
    bool WaitOldest();
    // Waits for the oldest file's flush and gives the file back; the queue
    // must not be empty.
    std::unique_ptr<QueuedFile> TakeOldest();
    // Whether `match` holds for one of the files not taken back. It may read
    // what the caller keeps beside the file, never the file itself.
    bool Any(const std::function<bool(const QueuedFile&)>& match) const;
    // Waits for every flush handed over; the files stay.
    void WaitAll() noexcept;

private:
    struct Job {
        std::unique_ptr<QueuedFile> item;
        bool taken = false;  // by the thread
        bool done = false;
        bool flushed = false;
    };
    void Run();

    const std::size_t most_;
    std::size_t count_ = 0;  // jobs_.size(), read without the lock
    mutable std::mutex lock_;
    std::condition_variable changed_;
    std::list<Job> jobs_;  // in the order handed over, until taken back
    bool stopping_ = false;
    bool threadTried_ = false;
    bool threadRunning_ = false;
    std::thread thread_;
};

}  // namespace vt4::platform
