#include "core/replace_pipeline.h"

#include <algorithm>

#include "core/file_names.h"
#include "core/text.h"

namespace vt4 {

ReplacePipeline::~ReplacePipeline() { Abandon(); }

bool ReplacePipeline::Add(const NotedFile& noted, const void* data, std::size_t size) {
    // The same name again (as Windows compares names) would free the new
    // name of a file still waiting: the waiting files go into place first.
    // So they do when too many files are open.
    const std::wstring name = AsciiLower(noted.Relative());
    const bool again = std::any_of(waiting_.begin(), waiting_.end(), [&](const std::unique_ptr<Entry>& entry) {
        return AsciiLower(entry->noted.Relative()) == name;
    });
    if ((again || waiting_.size() >= kMaxWaiting) && !MoveWaiting()) return false;
    writing_ = std::make_unique<Entry>();
    writing_->noted = noted;
    // Created new: a leftover of a run that was cut short, or a link planted
    // under the new name, must not receive the bytes.
    if (!noted.CreateBeside(writing_->file) || !writing_->file.Write(data, size)) return Fail(noted.Relative());
    waiting_.push_back(std::move(writing_));
    flushes_.Add(waiting_.back()->file);
    return true;
}

bool ReplacePipeline::Finish() { return MoveWaiting(); }

// Waits for each waiting file's flush, in turn, and moves it onto its name. A
// move whose flush failed has still taken place: the name then holds the new
// bytes and the new name is gone. A failure gives up on the rest.
bool ReplacePipeline::MoveWaiting() {
    while (!waiting_.empty()) {
        Entry& entry = *waiting_.front();
        if (!flushes_.Wait(entry.file)) return Fail(entry.noted.Relative());
        bool moved = false;
        const bool done = static_cast<bool>(entry.noted.PutInPlace(&moved));
        if (!moved) return Fail(entry.noted.Relative());
        moved_.push_back(entry.noted.Relative());
        waiting_.pop_front();
        if (!done) return Fail(moved_.back());
    }
    return true;
}

bool ReplacePipeline::Fail(const std::wstring& relative) {
    failed_ = relative;
    Abandon();
    return false;
}

void ReplacePipeline::Abandon() noexcept {
    flushes_.WaitAll();
    const auto drop = [this](Entry& entry) noexcept {
        entry.file.Close();
        try {
            folder_.RemoveOwn(entry.noted.Relative() + NewSuffix);
        } catch (...) {
            // An allocation failure while giving up must not end the
            // program; the next run removes the leftover new file.
        }
    };
    if (writing_) drop(*writing_);
    writing_.reset();
    for (std::unique_ptr<Entry>& entry : waiting_) drop(*entry);
    waiting_.clear();
}

}  // namespace vt4
