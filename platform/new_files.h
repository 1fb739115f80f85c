// New files: temporary files that no one else may have prepared, written
// whole or in steps and made durable, and a queue that lets their flushes
// wait while the program writes the next ones. Paths are taken as in
// whole_files.h.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <list>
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

// Flushes and closes NewFiles in the order they are handed over, one after
// the other on a thread beside the caller where that measured faster (else
// each at once), so that the disk writes files back while the program writes
// the next ones. Changes no name: the moves stay with the caller. The
// destructor waits for every file handed over.
class FlushQueue {
public:
    FlushQueue() = default;
    ~FlushQueue();
    FlushQueue(const FlushQueue&) = delete;
    FlushQueue& operator=(const FlushQueue&) = delete;

    // Hands `file` over to be flushed and closed; it must outlive the wait.
    void Add(NewFile& file);
    // Waits for `file`'s flush: true when it was flushed and closed. False,
    // at once, for a file not handed over or already waited for.
    bool Wait(NewFile& file);
    // Waits for every file handed over and forgets them.
    void WaitAll() noexcept;

private:
    struct Job {
        NewFile* file;
        bool taken = false;
        bool done = false;
        bool flushed = false;
    };
    void Run();

    std::mutex lock_;
    std::condition_variable changed_;
    std::list<Job> jobs_;  // in the order handed over, until waited for
    bool stopping_ = false;
    bool threadTried_ = false;
    bool threadRunning_ = false;
    std::thread thread_;
};

}  // namespace vt4::platform
