// The run's progress drawn as one line on standard error, redrawn in place.
// Only on a terminal: a pipe or a file gets the run's lines alone.
#pragma once

namespace vt4::cli {

// Starts drawing the progress of the long steps (the movie copies, the
// digests of a status check, the texture extraction) when standard error is
// a terminal. The line is taken down before every line the run prints, so
// the two never share a line.
void StartProgressLine();

}  // namespace vt4::cli
