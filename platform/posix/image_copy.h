// Finding bytes of the program's own image (the embedded movies) in its
// executable file, so that they can be copied from the file by the kernel
// instead of being read through memory.
#pragma once

#include <sys/types.h>

#include <cstddef>

namespace vt4::platform::posix {

// True when the `size` bytes at `data` lie wholly in a file-backed part of the
// running executable; `offset` is then where they start in its file.
bool FindInOwnImage(const void* data, std::size_t size, off_t& offset);

// The running program's executable file, opened for reading; -1 when it
// cannot be opened.
int OpenOwnImage();

}  // namespace vt4::platform::posix
