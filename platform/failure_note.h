// Why a file operation gave up, where the system can say more than that it
// failed: a file another program kept open past the retries, and which
// program that is; or a path the system refused as too long. The run log
// prints the note under the error line of the step that failed.
#pragma once

#include <string>

namespace vt4::platform {

// The note of the last file operation of the calling thread that gave up for
// one of those reasons, such as "options.ini is in use by GameLauncher.exe
// (4242)", and clears it; empty when there is none. Each operation that can
// leave one clears the thread's note when it starts, so a note always belongs
// to the most recent of them. Always empty on the native build, whose file
// system neither locks files nor limits path lengths this way.
std::wstring TakeFailureNote();

}  // namespace vt4::platform
