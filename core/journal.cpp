#include "core/journal.h"

#include "core/paths.h"
#include "platform/files.h"

namespace vt4 {

JournalFiles& JournalFiles::operator=(const JournalFiles& other) {
    if (this == &other) return *this;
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

bool KeepContent(const std::wstring& gameDir, const std::wstring& name, ApplyJournal& journal) {
    const std::wstring path = JoinPath(gameDir, name);
    if (!IsFile(path)) return NoteNew(journal.disk, path);
    std::vector<unsigned char> bytes;
    if (!platform::ReadWholeFile(path, bytes)) return false;
    if (journal.disk && !journal.disk->NoteReplace(path, bytes)) return false;
    journal.keptContent[name] = std::move(bytes);
    return true;
}

}  // namespace vt4
