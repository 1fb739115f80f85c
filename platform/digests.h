// SHA-256 digests computed by the system's cryptography.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace vt4::platform {

// SHA-256 of a file, read in pieces so that any size fits in memory; others
// may read and write the file meanwhile. False when it cannot be opened or read.
bool Sha256FileRaw(const std::wstring& path, unsigned char out[32]);
// SHA-256 of a memory buffer.
bool Sha256BytesRaw(const void* data, std::size_t size, unsigned char out[32]);

// SHA-256 of bytes handed over in pieces, in order. Every call is false once
// the system's hashing could not start or failed.
class Sha256Stream {
public:
    Sha256Stream();
    ~Sha256Stream();
    Sha256Stream(const Sha256Stream&) = delete;
    Sha256Stream& operator=(const Sha256Stream&) = delete;

    bool Add(const void* data, std::size_t size);
    // The value of everything added; the stream is used up.
    bool Finish(unsigned char out[32]);

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace vt4::platform
