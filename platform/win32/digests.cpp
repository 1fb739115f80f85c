// SHA-256 through the CryptoAPI: one context and one hash object per call.
#include <windows.h>
#include <wincrypt.h>

#include <cstring>
#include <memory>
#include <new>

#include "platform/digests.h"
#include "platform/win32/handle.h"

namespace vt4::platform {
namespace {

constexpr DWORD kDigestBytes = 32;

// A SHA-256 hash object and the provider context it lives in, both released
// when it goes.
class Sha256Hash {
public:
    Sha256Hash() {
        if (!CryptAcquireContextW(&provider_, nullptr, nullptr, PROV_RSA_AES, CRYPT_VERIFYCONTEXT)) {
            provider_ = 0;
            return;
        }
        if (!CryptCreateHash(provider_, CALG_SHA_256, 0, 0, &hash_)) hash_ = 0;
    }
    ~Sha256Hash() {
        if (hash_) CryptDestroyHash(hash_);
        if (provider_) CryptReleaseContext(provider_, 0);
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
    HCRYPTPROV provider_ = 0;
    HCRYPTHASH hash_ = 0;
};

}  // namespace

bool Sha256BytesRaw(const void* data, std::size_t size, unsigned char out[32]) {
    Sha256Hash hash;
    return hash.ready() && hash.Add(data, size) && hash.Finish(out);
}

bool Sha256FileRaw(const std::wstring& path, unsigned char out[32]) {
    win32::FileHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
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
