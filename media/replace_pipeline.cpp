#include "media/replace_pipeline.h"

#include "core/file_names.h"
#include "core/text.h"

namespace vt4 {

ReplacePipeline::~ReplacePipeline() { Abandon(); }

bool ReplacePipeline::Add(const NotedFile& noted, const void* data, std::size_t size) {
    // The same name again (as Windows compares names) would free the new
    // name of a file still waiting: the waiting files go into place first.
    // So they do when too many files are open.
    const std::wstring name = AsciiLower(noted.Relative());
    const bool again = flushes_.Any(
        [&](const platform::QueuedFile& item) { return AsciiLower(AsEntry(item).noted.Relative()) == name; });
    if ((again || flushes_.Full()) && !MoveWaiting()) return false;
    writing_ = std::make_unique<Entry>();
    Entry& entry = AsEntry(*writing_);
    entry.noted = noted;
    // Created new: a leftover of a run that was cut short, or a link planted
    // under the new name, must not receive the bytes.
    if (!noted.CreateBeside(entry.file) || !entry.file.Write(data, size)) return Fail(noted.Relative());
    flushes_.Add(std::move(writing_));
    return true;
}

bool ReplacePipeline::Finish() { return MoveWaiting(); }

// Waits for each waiting file's flush, in turn, and moves it onto its name. A
// move whose flush failed has still taken place: the name then holds the new
// bytes and the new name is gone. A failure gives up on the rest.
bool ReplacePipeline::MoveWaiting() {
    while (!flushes_.Empty()) {
        const NotedFile& noted = AsEntry(flushes_.Oldest()).noted;
        if (!flushes_.WaitOldest()) return Fail(noted.Relative());
        bool moved = false;
        const bool done = static_cast<bool>(noted.PutInPlace(&moved));
        if (!moved) return Fail(noted.Relative());
        moved_.push_back(noted.Relative());
        flushes_.TakeOldest();
        if (!done) return Fail(moved_.back());
    }
    return true;
}

bool ReplacePipeline::Fail(const std::wstring& relative) {
    failed_ = relative;
    Abandon();
    return false;
}

void ReplacePipeline::Drop(platform::QueuedFile& item) noexcept {
    Entry& entry = AsEntry(item);
    entry.file.Close();
    try {
        folder_.RemoveOwn(entry.noted.Relative() + NewSuffix);
    } catch (...) {
        // An allocation failure while giving up must not end the program;
        // the next run removes the leftover new file.
    }
}

void ReplacePipeline::Abandon() noexcept {
    flushes_.WaitAll();
    if (writing_) Drop(*writing_);
    writing_.reset();
    while (!flushes_.Empty()) Drop(*flushes_.TakeOldest());
}

}  // namespace vt4
