// Whether standard error reaches a person at a terminal (a progress bar is
// drawn only then).
#pragma once

namespace vt4::platform {

bool StderrIsTerminal();

}  // namespace vt4::platform
