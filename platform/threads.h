// Starting threads. A thread is a resource the system may refuse (too many
// threads, no memory for a stack): a refusal is a failure to report, not an
// exception.
#pragma once

#include <functional>
#include <thread>

namespace vt4::platform {

// Starts `body` on a new thread that `thread` (which must hold none) then
// owns. False, with `thread` left empty, when the thread cannot be started;
// never throws.
bool StartThread(std::thread& thread, std::function<void()> body) noexcept;

}  // namespace vt4::platform
