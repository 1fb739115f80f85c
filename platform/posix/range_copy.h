// Writing large files at disk speed with flat memory: bytes are handed to the
// file in pieces, and writing each piece back to the disk starts as soon as it
// is in the page cache, so that the disk works while the next piece is copied
// and the final fsync finds little left to do.
#pragma once

#include <sys/types.h>

#include <cstddef>

#include "platform/posix/fdio.h"

namespace vt4::platform::posix {

// The piece after which writing back starts.
inline constexpr std::size_t kWritebackChunk = 8 * kMiB;

// The kernel calls a copy between two files goes through, each with the
// contract of its system call (-1 and errno on failure). Tests replace them to
// reach the fallbacks that only some file systems take.
struct CopyCalls {
    // copy_file_range(2) from `in` at `*inOffset` to `out` at its position.
    ssize_t (*copyRange)(int in, off_t* inOffset, int out, std::size_t size);
    // sendfile(2) to `out` at its position from `in` at `*inOffset`.
    ssize_t (*sendFile)(int out, int in, off_t* inOffset, std::size_t size);
    // pread(2).
    ssize_t (*readAt)(int in, void* data, std::size_t size, off_t offset);
};
const CopyCalls& SystemCopyCalls();

// Appends `size` bytes of the file `in`, from `offset`, to `out` at its current
// position, starting writeback after every kWritebackChunk bytes. The kernel
// copies between the files where it can; where it cannot (another file
// system: EXDEV, or a file system without the call) the rest goes by
// sendfile, and failing that by reads into a small buffer. False when `in`
// ends early or a write fails; what was written up to then stays.
bool CopyRangeWithWriteback(int in, off_t offset, int out, std::size_t size,
                            const CopyCalls& calls = SystemCopyCalls());

// Writes `size` bytes from memory to `out` at its current position, in pieces
// of at most 1 MiB, starting writeback after every kWritebackChunk bytes.
bool WriteWithWriteback(int out, const void* data, std::size_t size);

// Writes `size` bytes from memory to `out` at its current position as the two
// calls above do. Bytes of the program's own image (the movies) are copied by
// the kernel from the executable file, never read through the mapping, so that
// memory stays flat whatever file system the target is on; anything else is
// written from memory. Either way writing back to the disk overlaps the copy.
bool WriteFileContents(int out, const void* data, std::size_t size);

}  // namespace vt4::platform::posix
