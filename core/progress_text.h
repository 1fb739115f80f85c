// The texts of the progress line that both front ends draw: a step of the run
// counted in bytes (the movie copies, the digests of a status check), and the
// texture extraction counted in files and bytes with its rate and the time
// left.
#pragma once

#include <chrono>
#include <string>

#include "core/run_events.h"

namespace vt4 {

// "<step>: <done> of <total> MB (<percent>%)"; empty when the step has no
// bytes to show.
std::wstring StepProgressText(const ProgressEvent& event);

// "<step>: <files> of <count> files, <done> of <total> MB", then, once
// `seconds` since the first file make a rate, ", <rate> MB/s, <time> left"
// (m:ss, or h:mm:ss from an hour on).
std::wstring TextureProgressText(const ProgressEvent& event, double seconds);

// The text of either kind: in files when the step counts files.
std::wstring ProgressText(const ProgressEvent& event, double seconds);

// Percent of the bytes done, 0 to 100 (100 for a step without bytes).
unsigned ProgressPercent(const ProgressEvent& event);

// Whether the event is the last of its step's advances: everything done.
bool ProgressComplete(const ProgressEvent& event);

// The seconds since a step's first file, for its rate: started by the
// advance of the first file (the first reports of a step say little).
class ProgressClock {
public:
    using Clock = std::chrono::steady_clock;
    // The seconds for `event` at `now`.
    double Seconds(const ProgressEvent& event, Clock::time_point now);

private:
    Clock::time_point firstFile_;
};

}  // namespace vt4
