#include "core/replace_pipeline.h"

#include "core/file_names.h"

namespace vt4 {

ReplacePipeline::~ReplacePipeline() { Abandon(); }

namespace {

// The same name as far as Windows is concerned (ASCII letter case aside).
bool SameName(const std::wstring& a, const std::wstring& b) {
    const auto fold = [](wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; };
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (fold(a[i]) != fold(b[i])) return false;
    return true;
}

}  // namespace

bool ReplacePipeline::Add(const std::wstring& path, const void* data, std::size_t size) {
    // The same path again would free the temporary name of the file still
    // being flushed: that one goes into place first.
    if (pending_ && SameName(pending_->path, path) && !MovePending())
        return Fail(pending_ ? pending_->path : moved_.back());
    writing_ = std::make_unique<Entry>();
    writing_->path = path;
    // Created new: a leftover of a run that was cut short, or a link planted
    // under the temporary name, must not receive the bytes.
    if (!writing_->file.Create(path + NewSuffix) || !writing_->file.Write(data, size)) return Fail(path);
    if (pending_ && !MovePending()) return Fail(pending_ ? pending_->path : moved_.back());
    pending_ = std::move(writing_);
    flush_.Start(pending_->file);
    return true;
}

bool ReplacePipeline::Finish() {
    if (pending_ && !MovePending()) return Fail(pending_ ? pending_->path : moved_.back());
    return true;
}

// Waits for the pending file's flush and moves it onto its name. A move whose
// flush failed has still taken place: the path then holds the new bytes and
// the temporary name is gone.
bool ReplacePipeline::MovePending() {
    if (!flush_.Wait()) return false;
    const std::wstring temp = pending_->path + NewSuffix;
    const bool done = platform::MoveFileTo(temp, pending_->path, true);
    if (done || platform::GetPathKind(temp) == platform::PathKind::Missing) {
        moved_.push_back(pending_->path);
        pending_.reset();
    }
    return done;
}

bool ReplacePipeline::Fail(const std::wstring& path) {
    failed_ = path;
    Abandon();
    return false;
}

void ReplacePipeline::Abandon() noexcept {
    flush_.Wait();
    for (std::unique_ptr<Entry>* entry : {&writing_, &pending_}) {
        if (!*entry) continue;
        (*entry)->file.Close();
        try {
            platform::RemoveFile((*entry)->path + NewSuffix);
        } catch (...) {
            // An allocation failure while giving up must not end the
            // program; the next run removes the leftover temporary file.
        }
        entry->reset();
    }
}

}  // namespace vt4
