// SHA-256 digests of files and memory. A Digest is 64 lower-case hex characters.
#pragma once

#include <cstddef>
#include <string>

namespace vt4 {

// On failure the output is left as it was.
bool Sha256File(const std::wstring& path, std::string& digest);
bool Sha256Bytes(const void* data, std::size_t size, std::string& digest);
bool Sha256BytesRaw(const void* data, std::size_t size, unsigned char out[32]);
std::string ToHexLower(const void* data, std::size_t size);

}  // namespace vt4
