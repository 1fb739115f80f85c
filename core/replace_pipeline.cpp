#include "core/replace_pipeline.h"

#include <algorithm>

#include "core/file_names.h"
#include "core/text.h"
#include "platform/whole_files.h"

namespace vt4 {

ReplacePipeline::~ReplacePipeline() { Abandon(); }

bool ReplacePipeline::Add(const std::wstring& path, const void* data, std::size_t size) {
    // The same name again (as Windows compares names) would free the
    // temporary name of a file still waiting: the waiting files go into place
    // first. So they do when too many files are open.
    const std::wstring name = AsciiLower(path);
    const bool again = std::any_of(waiting_.begin(), waiting_.end(), [&](const std::unique_ptr<Entry>& entry) {
        return AsciiLower(entry->path) == name;
    });
    if ((again || waiting_.size() >= kMaxWaiting) && !MoveWaiting()) return false;
    writing_ = std::make_unique<Entry>();
    writing_->path = path;
    // Created new: a leftover of a run that was cut short, or a link planted
    // under the temporary name, must not receive the bytes.
    if (!writing_->file.Create(path + NewSuffix) || !writing_->file.Write(data, size)) return Fail(path);
    waiting_.push_back(std::move(writing_));
    flushes_.Add(waiting_.back()->file);
    return true;
}

bool ReplacePipeline::Finish() { return MoveWaiting(); }

// Waits for each waiting file's flush, in turn, and moves it onto its name. A
// move whose flush failed has still taken place: the path then holds the new
// bytes and the temporary name is gone. A failure gives up on the rest.
bool ReplacePipeline::MoveWaiting() {
    while (!waiting_.empty()) {
        Entry& entry = *waiting_.front();
        if (!flushes_.Wait(entry.file)) return Fail(entry.path);
        const std::wstring temp = entry.path + NewSuffix;
        const bool done = platform::MoveFileTo(temp, entry.path, true);
        if (!done && platform::GetPathKind(temp) != platform::PathKind::Missing) return Fail(entry.path);
        moved_.push_back(entry.path);
        if (movedFiles_) movedFiles_->Add(entry.path);
        waiting_.pop_front();
        if (!done) return Fail(moved_.back());
    }
    return true;
}

bool ReplacePipeline::Fail(const std::wstring& path) {
    failed_ = path;
    Abandon();
    return false;
}

void ReplacePipeline::Abandon() noexcept {
    flushes_.WaitAll();
    const auto drop = [](Entry& entry) noexcept {
        entry.file.Close();
        try {
            platform::RemoveFile(entry.path + NewSuffix);
        } catch (...) {
            // An allocation failure while giving up must not end the
            // program; the next run removes the leftover temporary file.
        }
    };
    if (writing_) drop(*writing_);
    writing_.reset();
    for (std::unique_ptr<Entry>& entry : waiting_) drop(*entry);
    waiting_.clear();
}

}  // namespace vt4
