// Writing bytes of the program's own image (the embedded movies) by letting the
// kernel copy them from the executable file, without reading them through
// memory.
#pragma once

#include <cstddef>

namespace vt4::platform::posix {

// Writes `size` bytes at `data` to `fd` (at its current end) when they lie in
// a file-backed part of the running executable. Returns false, having written
// nothing, when they do not or the kernel cannot copy them; the caller then
// writes them from memory. Sets `failed` when a write failed midway.
bool CopyFromOwnImage(int fd, const void* data, std::size_t size, bool& failed);

}  // namespace vt4::platform::posix
