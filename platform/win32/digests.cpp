// SHA-256 through the CryptoAPI: one context for each thread, one hash object per call.
#include <windows.h>
#include <wincrypt.h>

#include <cstring>
#include <memory>
#include <new>

#include "platform/digests.h"
#include "platform/win32/handle.h"
#include "platform/win32/held_files.h"
#include "platform/win32/long_paths.h"

namespace vt4::platform {
namespace {

constexpr DWORD kDigestBytes = 32;

// The provider context of the calling thread: acquired by its first hash,
// released when the thread ends, never shared with another thread. An
// acquisition costs far more than a hash of a journal line (under Wine,
// milliseconds), and a run hashes one for every file it writes.
class ThreadProvider {
public:
    ThreadProvider() = default;
    ~ThreadProvider() {
        if (provider_) CryptReleaseContext(provider_, 0);
    }
    ThreadProvider(const ThreadProvider&) = delete;
    ThreadProvider& operator=(const ThreadProvider&) = delete;

    // 0 when none can be had; tried again on the next call.
    HCRYPTPROV Get() {
        if (!provider_ && !CryptAcquireContextW(&provider_, nullptr, nullptr, PROV_RSA_AES, CRYPT_VERIFYCONTEXT))
            provider_ = 0;
        return provider_;
    }

private:
    HCRYPTPROV provider_ = 0;
};

thread_local ThreadProvider tProvider;

// A SHA-256 hash object of the thread's provider context, destroyed when it
// goes.
class Sha256Hash {
public:
    Sha256Hash() {
        const HCRYPTPROV provider = tProvider.Get();
        if (!provider || !CryptCreateHash(provider, CALG_SHA_256, 0, 0, &hash_)) hash_ = 0;
    }
    ~Sha256Hash() {
        if (hash_) CryptDestroyHash(hash_);
    }
    Sha256Hash(const Sha256Hash&) = delete;
    Sha256Hash& operator=(const Sha256Hash&) = delete;

    bool ready() const { return hash_ != 0; }

    bool Add(const void* data, std::size_t size) {
        static const BYTE kNothing = 0;
        const auto* at = size == 0 ? &kNothing : static_cast<const BYTE*>(data);
        // One call for anything a DWORD can count, which is every buffer of a
        // 32-bit process.
        do {
            const DWORD piece = size > MAXDWORD ? MAXDWORD : static_cast<DWORD>(size);
            if (!CryptHashData(hash_, at, piece, 0)) return false;
            at += piece;
            size -= piece;
        } while (size > 0);
        return true;
    }

    // The value, only when it is exactly 32 bytes long.
    bool Finish(unsigned char out[32]) {
        BYTE value[kDigestBytes];
        DWORD length = kDigestBytes;
        if (!CryptGetHashParam(hash_, HP_HASHVAL, value, &length, 0) || length != kDigestBytes) return false;
        std::memcpy(out, value, kDigestBytes);
        return true;
    }

private:
    HCRYPTHASH hash_ = 0;
};

}  // namespace

bool Sha256BytesRaw(const void* data, std::size_t size, unsigned char out[32]) {
    Sha256Hash hash;
    return hash.ready() && hash.Add(data, size) && hash.Finish(out);
}

bool Sha256FileRaw(const std::wstring& path, unsigned char out[32]) {
    const std::wstring systemPath = win32::SystemPath(path);
    HANDLE opened = INVALID_HANDLE_VALUE;
    win32::RetryWhileHeld(path, [&] {
        opened = CreateFileW(systemPath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        return opened != INVALID_HANDLE_VALUE;
    });
    win32::FileHandle file(opened);
    if (!file.valid()) return false;
    Sha256Hash hash;
    if (!hash.ready()) return false;
    std::unique_ptr<BYTE[]> buffer(new (std::nothrow) BYTE[win32::kWholeFileChunk]);
    if (!buffer) return false;
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file.get(), buffer.get(), win32::kWholeFileChunk, &got, nullptr)) {
            if (GetLastError() == ERROR_HANDLE_EOF) break;
            return false;
        }
        if (got == 0) break;
        if (!hash.Add(buffer.get(), got)) return false;
    }
    return hash.Finish(out);
}

struct Sha256Stream::State {
    Sha256Hash hash;
    bool ok = true;
};

Sha256Stream::Sha256Stream() : state_(new (std::nothrow) State) {}
Sha256Stream::~Sha256Stream() = default;

bool Sha256Stream::Add(const void* data, std::size_t size) {
    if (!state_ || !state_->ok || !state_->hash.ready()) return false;
    if (size == 0) return true;
    return state_->ok = state_->hash.Add(data, size);
}

bool Sha256Stream::Finish(unsigned char out[32]) {
    if (!state_ || !state_->ok || !state_->hash.ready()) return false;
    state_->ok = false;
    return state_->hash.Finish(out);
}

}  // namespace vt4::platform
