// Progress of a run's long steps (the movie copies, the digests of a status
// check), reported as events for a front end to draw. The engine itself never
// draws: without a sink the events go nowhere.
#pragma once

#include <cstdint>

namespace vt4 {

enum class ProgressKind { Start, Advance, Finish };

struct ProgressEvent {
    ProgressKind kind = ProgressKind::Start;
    const wchar_t* step = L"";  // what is being done, a fixed text of the program
    std::uint64_t done = 0;     // bytes handled so far
    std::uint64_t total = 0;    // bytes the step handles in all
};

using ProgressSinkFn = void (*)(const ProgressEvent& event);

// The process-wide receiver of progress events; null at start. Set by a front
// end before a run; called on the thread that runs the step.
extern ProgressSinkFn ProgressSink;

// One long step: Start when made, Advance as bytes are handled, Finish when it
// goes (also on an early return).
class ProgressStep {
public:
    ProgressStep(const wchar_t* step, std::uint64_t total);
    ~ProgressStep();
    ProgressStep(const ProgressStep&) = delete;
    ProgressStep& operator=(const ProgressStep&) = delete;
    void Advance(std::uint64_t bytes);

private:
    void Report(ProgressKind kind) const;
    const wchar_t* step_;
    std::uint64_t done_ = 0;
    std::uint64_t total_;
};

}  // namespace vt4
