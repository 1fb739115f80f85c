// SHA-256 through OpenSSL's EVP interface.
#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>

#include <cstring>
#include <memory>
#include <new>

#include "platform/digests.h"
#include "platform/posix/fdio.h"
#include "platform/posix/path_resolve.h"

namespace vt4::platform {
namespace {

// Lets the smart pointer free the context on the early returns below, so a failed read or update
// needs no cleanup of its own.
struct ContextFree {
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};
using Context = std::unique_ptr<EVP_MD_CTX, ContextFree>;

// A failed allocation and a failed initialisation both come back as a null context, so callers
// have one test to make before they hash.
Context StartSha256() {
    Context ctx(EVP_MD_CTX_new());
    if (ctx && EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1) ctx.reset();
    return ctx;
}

// Fetches the value; `out` is written only when it is exactly 32 bytes.
bool FinishSha256(EVP_MD_CTX* ctx, unsigned char out[32]) {
    // OpenSSL writes the digest here first, in a buffer with room for its longest one, so a failed
    // call leaves the caller's `out` as it was.
    unsigned char value[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(ctx, value, &length) != 1 || length != 32) return false;
    std::memcpy(out, value, 32);
    return true;
}

}  // namespace

// The file passes through one 1 MiB buffer, so memory use does not grow with its size. A read of 0
// bytes is the end of the file; an empty file therefore succeeds with the digest of no bytes.
bool Sha256FileRaw(const std::wstring& path, unsigned char out[32]) {
    posix::Fd fd(posix::OpenRegularFile(posix::ResolvePath(path)));
    if (!fd.valid()) return false;
    const Context ctx = StartSha256();
    if (!ctx) return false;
    const std::unique_ptr<unsigned char[]> buffer(new unsigned char[posix::kMiB]);
    for (;;) {
        const long n = posix::ReadSome(fd.get(), buffer.get(), posix::kMiB);
        if (n < 0) return false;
        if (n == 0) break;
        if (EVP_DigestUpdate(ctx.get(), buffer.get(), static_cast<std::size_t>(n)) != 1) return false;
    }
    return FinishSha256(ctx.get(), out);
}

bool Sha256BytesRaw(const void* data, std::size_t size, unsigned char out[32]) {
    // A null pointer is accepted with size 0 alone, where it stands for empty input.
    if (!data && size != 0) return false;
    const Context ctx = StartSha256();
    if (!ctx) return false;
    if (size != 0 && EVP_DigestUpdate(ctx.get(), data, size) != 1) return false;
    return FinishSha256(ctx.get(), out);
}

struct Sha256Stream::State {
    Context ctx;
};

// A constructor cannot return failure, so a failed allocation leaves `state_` null and a failed
// start leaves its context null; Add and Finish check both.
Sha256Stream::Sha256Stream() : state_(new (std::nothrow) State{StartSha256()}) {}
Sha256Stream::~Sha256Stream() = default;

bool Sha256Stream::Add(const void* data, std::size_t size) {
    if (!state_ || !state_->ctx) return false;
    if (size != 0 && EVP_DigestUpdate(state_->ctx.get(), data, size) != 1) {
        // Dropping the context makes the failure stick: later calls to Add and Finish return
        // false, so no digest comes out with a piece missing.
        state_->ctx.reset();
        return false;
    }
    return true;
}

bool Sha256Stream::Finish(unsigned char out[32]) {
    if (!state_ || !state_->ctx) return false;
    const bool ok = FinishSha256(state_->ctx.get(), out);
    // The stream is spent after one Finish, successful or not; further calls return false.
    state_->ctx.reset();
    return ok;
}

}  // namespace vt4::platform
