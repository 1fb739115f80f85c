#include "core/progress.h"

namespace vt4 {

ProgressSinkFn ProgressSink = nullptr;

ProgressStep::ProgressStep(const wchar_t* step, std::uint64_t total) : step_(step), total_(total) {
    Report(ProgressKind::Start);
}

ProgressStep::~ProgressStep() { Report(ProgressKind::Finish); }

void ProgressStep::Advance(std::uint64_t bytes) {
    done_ += bytes;
    // A file that grew since the total was taken never shows more than all.
    if (done_ > total_) total_ = done_;
    Report(ProgressKind::Advance);
}

void ProgressStep::Report(ProgressKind kind) const {
    if (ProgressSink) ProgressSink(ProgressEvent{kind, step_, done_, total_});
}

}  // namespace vt4
