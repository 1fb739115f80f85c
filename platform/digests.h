// SHA-256 digests computed by the system's cryptography.
#pragma once

#include <cstddef>
#include <string>

namespace vt4::platform {

// SHA-256 of a file, read in pieces so that any size fits in memory; others
// may read and write the file meanwhile. False when it cannot be opened or read.
bool Sha256FileRaw(const std::wstring& path, unsigned char out[32]);
// SHA-256 of a memory buffer.
bool Sha256BytesRaw(const void* data, std::size_t size, unsigned char out[32]);

}  // namespace vt4::platform
