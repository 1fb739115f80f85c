#include "platform/console.h"

#include <unistd.h>

namespace vt4::platform {

bool StderrIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

}  // namespace vt4::platform
