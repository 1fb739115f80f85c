// What the crash tests and their child program vt4killedrun agree on.
#pragma once

namespace vt4::test {

// The exit status of a run ended at its chosen operation; no run result has it.
inline constexpr int KilledExitCode = 99;

}  // namespace vt4::test
