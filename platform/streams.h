// Large files read or written in sequence, piece by piece, so that memory
// stays flat whatever their size: texture bundles read, texture files
// written. Paths are taken as in whole_files.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vt4::platform {

// A file opened for sequential reading, which others may read but not change
// meanwhile (texture bundles), or read while its writer appends to it (the
// run's journal). Opening one goes through the table of operations.
class InputFile {
public:
    InputFile() = default;
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    bool Open(const std::wstring& path);
    // Opens a file that another handle may be writing meanwhile.
    bool OpenWhileWritten(const std::wstring& path);
    // Reads exactly `size` bytes. False on a failed read or when the file
    // ends first.
    bool ReadExact(void* data, std::size_t size);
    // Reads go on from `offset` bytes into the file.
    bool Seek(std::uint64_t offset);
    bool Size(std::uint64_t& size);
    void Close();
    bool IsOpen() const { return handle_ != kInvalid; }

private:
    friend struct Backend;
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

}  // namespace vt4::platform
