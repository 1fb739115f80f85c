#include "core/progress.h"

namespace vt4 {

ProgressStep::ProgressStep(const wchar_t* step, std::uint64_t total, std::uint32_t fileCount)
    : step_(step), fileCount_(fileCount), total_(total) {
    Report(ProgressKind::Start);
}

ProgressStep::~ProgressStep() { Report(ProgressKind::Finish); }

void ProgressStep::Advance(std::uint64_t bytes, std::uint32_t files) {
    done_ += bytes;
    filesDone_ += files;
    // A file that grew since the total was taken never shows more than all.
    if (done_ > total_) total_ = done_;
    if (filesDone_ > fileCount_) fileCount_ = filesDone_;
    Report(ProgressKind::Advance);
}

void ProgressStep::Report(ProgressKind kind) const {
    ReportProgress(ProgressEvent{kind, step_, filesDone_, fileCount_, done_, total_});
}

}  // namespace vt4
