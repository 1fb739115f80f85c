/*
 * Guards one vector with a mutex, so that threads can add to it while others read copies.
 */
#include "core/shared_file_list.h"

namespace vt4 {

SharedFileList& SharedFileList::operator=(const SharedFileList& other) {
    if (this == &other) return *this;
    // The other list's lock is released before this one's is taken, so two lists assigned to each
    // other at once cannot deadlock.
    std::vector<std::wstring> files = other.Files();
    std::lock_guard<std::mutex> lock(lock_);
    files_ = std::move(files);
    return *this;
}

void SharedFileList::Add(std::wstring path) {
    std::lock_guard<std::mutex> lock(lock_);
    files_.push_back(std::move(path));
}

std::vector<std::wstring> SharedFileList::Files() const {
    std::lock_guard<std::mutex> lock(lock_);
    return files_;
}

std::size_t SharedFileList::size() const {
    std::lock_guard<std::mutex> lock(lock_);
    return files_.size();
}

std::wstring SharedFileList::operator[](std::size_t index) const {
    std::lock_guard<std::mutex> lock(lock_);
    // An index past the end throws std::out_of_range.
    return files_.at(index);
}

}  // namespace vt4
