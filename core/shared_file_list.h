// A list of files that several threads add to at once, kept in memory for
// the step that made it (not the run's journal on disk: core/run_journal.h).
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

namespace vt4 {

// Paths of files a step wrote, in the order they were added. Several threads
// may add to one list at once (the texture decoders do); reads take a copy.
class SharedFileList {
public:
    SharedFileList() = default;
    SharedFileList(const SharedFileList& other) : files_(other.Files()) {}
    SharedFileList& operator=(const SharedFileList& other);

    void Add(std::wstring path);
    std::vector<std::wstring> Files() const;
    std::size_t size() const;
    bool empty() const { return size() == 0; }
    std::wstring operator[](std::size_t index) const;

private:
    mutable std::mutex lock_;
    std::vector<std::wstring> files_;
};

}  // namespace vt4
