// What the power-cut tests and their child program vt4powercutrun agree on.
#pragma once

#include <cstddef>

namespace vt4::test {

// The exit status of a run whose power was cut; no run result has it.
inline constexpr int PowerCutExitCode = 99;
// How many different states a cut chooses from, at most.
inline constexpr std::size_t PowerCutStates = 8;

}  // namespace vt4::test
