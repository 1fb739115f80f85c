/*
 * Guards a list of paths with its own mutex, handing out copies so no reference outlives the lock.
 */
#include "core/journal.h"


namespace vt4 {

JournalFiles& JournalFiles::operator=(const JournalFiles& other) {
    if (this == &other) return *this;
    // Copied before this lock is taken: holding both could deadlock threads assigning a = b and b
    // = a.
    std::vector<std::wstring> files = other.Files();
    std::lock_guard<std::mutex> lock(lock_);
    files_ = std::move(files);
    return *this;
}

void JournalFiles::Add(std::wstring path) {
    std::lock_guard<std::mutex> lock(lock_);
    files_.push_back(std::move(path));
}

std::vector<std::wstring> JournalFiles::Files() const {
    std::lock_guard<std::mutex> lock(lock_);
    return files_;
}

std::size_t JournalFiles::size() const {
    std::lock_guard<std::mutex> lock(lock_);
    return files_.size();
}

std::wstring JournalFiles::operator[](std::size_t index) const {
    std::lock_guard<std::mutex> lock(lock_);
    return files_.at(index);
}

}  // namespace vt4
