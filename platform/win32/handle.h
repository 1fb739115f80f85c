// Small helpers the Windows backend's files share.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>

namespace vt4::platform::win32 {

// Largest piece handed to one ReadFile or WriteFile by the whole-file reader and
// writer and by the file digest.
inline constexpr DWORD kWholeFileChunk = 1024 * 1024;
// Largest piece of one read or write of the sequential files.
inline constexpr DWORD kSequentialChunk = 16 * 1024 * 1024;

// Files of at least this size (the movies) are written through to the disk in
// pieces of this size, so that the disk writes each piece while the program
// goes on, instead of taking the whole file at the final flush. Measured under
// Wine, 21 files of 266 MB together, medians of 12 rounds: 1 MiB buffered
// writes 1.24 s; 8 MiB pieces buffered 0.79 s, written through 0.81 s;
// unbuffered 1.08 s; the flush and move of each file in a second thread while
// the next is written 1.41 s. Measured again with the movies' temporary files
// (NewFile), 21 files of 279 MB, two runs of 5 and 7 rounds, medians, on a
// busy machine (load 4): 1 MiB buffered 0.74 s and 0.83 s; 8 MiB buffered
// 1.03 s and 0.86 s, written through 0.99 s and 0.82 s; only the flush in a
// second thread, the move in the first, 0.93 s and 0.97 s; flush and move in
// a second thread 0.90 s and 0.96 s. A second thread gains nothing under
// Wine, so this backend flushes inline (see FlushQueue).
inline constexpr DWORD kWriteThroughPiece = 8 * 1024 * 1024;

// Loads `name` from the system folder by its full path, so that a library of
// that name beside the program or in the current folder is never picked up;
// it stays loaded for the process. Null when it cannot be loaded.
HMODULE LoadSystemLibrary(const wchar_t* name);

// The path of the open file or folder as the file system spells it: its
// volume's serial number and the path below the volume's root; false when it
// cannot be had. Under Wine a folder opened through a link of the host is its
// target's path.
bool FinalPath(HANDLE handle, std::wstring& path);

// Owns a file handle and closes it when it goes.
class FileHandle {
public:
    explicit FileHandle(HANDLE handle) : handle_(handle) {}
    ~FileHandle() {
        if (valid()) CloseHandle(handle_);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    bool valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
    HANDLE get() const { return handle_; }
    // Gives up ownership: the caller closes the handle.
    HANDLE release() {
        const HANDLE handle = handle_;
        handle_ = INVALID_HANDLE_VALUE;
        return handle;
    }

private:
    HANDLE handle_;
};

// A read-only file that an operation must replace, overwrite or remove. Files
// copied from a CD-ROM carry the read-only attribute, and Windows refuses
// every such change of them; so the attribute is cleared for the change, as
// installers do, and given back afterwards: to the file when the change did
// not happen, to the file that took the name when it did (GiveBack). Wine
// leaves the attribute to the Unix permissions, which do not hold for root,
// so the lift is made whether or not the change would have been refused.
class ReadOnlyLift {
public:
    // `path` as handed to the system (SystemPath).
    explicit ReadOnlyLift(const std::wstring& path);
    ~ReadOnlyLift();
    ReadOnlyLift(const ReadOnlyLift&) = delete;
    ReadOnlyLift& operator=(const ReadOnlyLift&) = delete;

    // Whether the file was read-only and its attribute is cleared now.
    bool lifted() const { return lifted_; }
    // The file's attributes before the lift; 0 when there was no file.
    DWORD attributes() const { return attributes_; }
    // The change happened: the file now at the name gets the read-only
    // attribute back (a file that replaced it), or nothing is left to give it
    // to (a removal).
    void GiveBack();
    // The change happened and the new file keeps the attributes it came with
    // (a copy takes its source's, as CopyFileW gives them).
    void Keep() { done_ = true; }

private:
    std::wstring path_;
    DWORD attributes_ = 0;
    bool lifted_ = false;
    bool done_ = false;
};

// Reads exactly `size` bytes in pieces of at most `chunk`; false on a failed
// read or on a read of 0 bytes before the end.
bool ReadAll(HANDLE file, void* data, std::size_t size, DWORD chunk);
// Writes all `size` bytes in pieces of at most `chunk`; false on a failed write
// or on a write of 0 bytes.
bool WriteAll(HANDLE file, const void* data, std::size_t size, DWORD chunk);

}  // namespace vt4::platform::win32
