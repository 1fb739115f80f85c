// Files: their kind, whole-file reads and writes, sequential reading and
// writing of large files, and copies, moves and removals.
//
// Paths are wide strings; '\' and '/' both separate folders, and names are
// matched without regard to ASCII letter case wherever the file system itself
// would not (as on Windows and in Wine prefixes).
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <list>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vt4::platform {

using Bytes = std::vector<unsigned char>;

enum class PathKind { Missing, File, Directory };

// What the path is; Missing when it cannot be examined.
PathKind GetPathKind(const std::wstring& path);

// The name itself is a symbolic link (on Windows any reparse point, a junction
// too), whatever it leads to.
bool IsLink(const std::wstring& path);

// Largest file the whole-file reader accepts.
inline constexpr std::uint64_t kMaxWholeFileBytes = 2147483647;

// Reads an existing file whole, while others may read and write it too. Fails
// for files above `maxBytes` (at most kMaxWholeFileBytes), when the buffer
// cannot be allocated, and when the file ends before its size says; an empty
// file is an empty buffer. `out` is only replaced on success.
bool ReadWholeFile(const std::wstring& path, Bytes& out, std::uint64_t maxBytes = kMaxWholeFileBytes);

// The size of an existing file; false when it cannot be examined or is a folder.
bool FileSizeOf(const std::wstring& path, std::uint64_t& size);

// Creates or truncates the file, writes all of `data` and makes it durable
// before closing. Fails when any write fails; what was written up to then
// stays. A mutating operation.
bool WriteWholeFile(const std::wstring& path, const void* data, std::size_t size);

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

// A file opened for sequential reading, which others may read but not change
// meanwhile (texture bundles).
class InputFile {
public:
    InputFile() = default;
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    bool Open(const std::wstring& path);
    // Reads exactly `size` bytes. False on a failed read or when the file
    // ends first.
    bool ReadExact(void* data, std::size_t size);
    bool Size(std::uint64_t& size);
    void Close();
    bool IsOpen() const { return handle_ != kInvalid; }

private:
    static constexpr std::intptr_t kInvalid = -1;
    std::intptr_t handle_ = kInvalid;
};

// A file created for writing that no one else may open meanwhile, replacing
// an existing file (texture files). Creating it is a mutating operation.
class OutputFile {
public:
    OutputFile() = default;
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    bool Create(const std::wstring& path);
    // Writes all of `data`; false when a write fails.
    bool Write(const void* data, std::size_t size);
    // Makes what was written durable; false when the system reports a failure.
    bool Flush();
    void Close();

private:
    friend struct Backend;
    static constexpr std::intptr_t kInvalid = -1;
    std::intptr_t handle_ = kInvalid;
};

// A file that only grows, such as a run's journal: each Append is on the disk
// before it returns, so what was appended before a change is there after a
// crash that comes after the change. Creating or reopening one and each
// append are mutating operations.
class AppendOnlyFile {
public:
    AppendOnlyFile() = default;
    ~AppendOnlyFile();
    AppendOnlyFile(const AppendOnlyFile&) = delete;
    AppendOnlyFile& operator=(const AppendOnlyFile&) = delete;

    // Creates `path`, which must not exist yet, and makes its name durable.
    bool Create(const std::wstring& path);
    // Opens the existing `path` to append after its first `keepBytes` bytes;
    // whatever follows them (a line cut off by a crash) goes.
    bool Reopen(const std::wstring& path, std::uint64_t keepBytes);
    // Writes all of `data` at the end and flushes it to the disk.
    bool Append(const void* data, std::size_t size);
    void Close();
    bool IsOpen() const { return handle_ != kInvalid; }
    // The path it was created or reopened as.
    const std::wstring& Path() const { return path_; }

private:
    friend struct Backend;
    static constexpr std::intptr_t kInvalid = -1;
    std::intptr_t handle_ = kInvalid;
    std::wstring path_;
};

// The names of the temporary files CopyFileTo may make beside its target.
inline constexpr wchar_t CopyTempPattern[] = L".vt4copy-*";

// Copies `from` onto `to`. With `overwrite` an existing target is replaced
// whole, never left half-written; without it an existing target makes it
// fail. A mutating operation.
bool CopyFileTo(const std::wstring& from, const std::wstring& to, bool overwrite);

// Renames `from` to `to` durably. With `replace` an existing target is
// replaced; without it an existing target makes it fail. A mutating operation.
bool MoveFileTo(const std::wstring& from, const std::wstring& to, bool replace);

// Deletes a file. A mutating operation.
bool RemoveFile(const std::wstring& path);

}  // namespace vt4::platform
