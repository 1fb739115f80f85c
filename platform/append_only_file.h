// A file that only grows, such as a run's journal: each Append is on the disk
// before it returns, so what was appended before a change is there after a
// crash that comes after the change. Paths are taken as in whole_files.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vt4::platform {

// Creating or reopening one and each append are mutating operations. Neither
// follows a link at the path.
class AppendOnlyFile {
public:
    AppendOnlyFile() = default;
    ~AppendOnlyFile();
    AppendOnlyFile(const AppendOnlyFile&) = delete;
    AppendOnlyFile& operator=(const AppendOnlyFile&) = delete;

    // Creates `path`, which must not exist yet, and makes its name durable.
    bool Create(const std::wstring& path);
    // Opens the existing `path` to append after its first `keepBytes` bytes;
    // whatever follows them (a line cut off by a crash) goes, durably.
    bool Reopen(const std::wstring& path, std::uint64_t keepBytes);
    // Writes all of `data` at the end and makes it durable before it returns.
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

}  // namespace vt4::platform
