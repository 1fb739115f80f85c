// The payload embedded in the program's own image.
#pragma once

#include <cstddef>

namespace vt4::platform {

// The embedded resource `id`: a read-only view that stays valid for the life
// of the process. False when it is missing; `size` may be 0.
bool FindPayload(int id, const unsigned char*& data, std::size_t& size);

}  // namespace vt4::platform
