// Progress of a run's long steps (the movie copies, the digests of a status
// check, the texture extraction), reported as events to the run's events
// (core/run_events.h) for a front end to draw. The engine itself never draws.
#pragma once

#include <cstdint>

#include "core/run_events.h"

namespace vt4 {

// One long step: Start when made, Advance as bytes (and files) are handled,
// Finish when it goes (also on an early return).
class ProgressStep {
public:
    // `fileCount` 0: the step is counted in bytes only.
    ProgressStep(const wchar_t* step, std::uint64_t total, std::uint32_t fileCount = 0);
    ~ProgressStep();
    ProgressStep(const ProgressStep&) = delete;
    ProgressStep& operator=(const ProgressStep&) = delete;
    void Advance(std::uint64_t bytes, std::uint32_t files = 0);

private:
    void Report(ProgressKind kind) const;
    const wchar_t* step_;
    std::uint32_t filesDone_ = 0;
    std::uint32_t fileCount_;
    std::uint64_t done_ = 0;
    std::uint64_t total_;
};

}  // namespace vt4
