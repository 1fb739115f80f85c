#include "platform/threads.h"

#include <utility>

#include "platform/common/backend.h"

namespace vt4::platform {

bool Backend::StartThread(std::thread& thread, std::function<void()> body) noexcept {
    // std::thread reports a refusal of the system with std::system_error and
    // a lack of memory for its own state with std::bad_alloc.
    try {
        thread = std::thread(std::move(body));
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace vt4::platform
