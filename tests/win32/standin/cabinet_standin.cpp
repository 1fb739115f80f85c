// A stand-in for the system's cabinet.dll with the Compression API, for the
// tests under Wine (whose cabinet.dll has none). It decodes the LZMS buffer
// framing when every block is stored; raw LZMS blocks it cannot decode. Built
// twice: exporting all six functions, and exporting only the three of the
// decompressor (which must count as no Compression API at all).
// VT4_CABINET_DELAY_MS makes each Decompress call wait that long first, as a
// slow decoder would: a test that watches a long install makes it as long on
// a fast machine as on a slow one.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <cwchar>

#include "platform/common/lzms_buffer.h"

namespace {

constexpr DWORD kLzms = 5;
int gDecompressorTag;

std::uint32_t Le32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

DWORD DelayMilliseconds() {
    static const DWORD delay = [] {
        wchar_t text[16] = {};
        const DWORD length = GetEnvironmentVariableW(L"VT4_CABINET_DELAY_MS", text, 16);
        return length > 0 && length < 16 ? static_cast<DWORD>(std::wcstoul(text, nullptr, 10)) : 0;
    }();
    return delay;
}

}  // namespace

extern "C" {

BOOL WINAPI CreateCompressor(DWORD, void*, void** handle) {
    if (handle) *handle = nullptr;
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
}

BOOL WINAPI Compress(void*, const void*, SIZE_T, void*, SIZE_T, SIZE_T*) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
}

BOOL WINAPI CloseCompressor(void*) { return TRUE; }

BOOL WINAPI CreateDecompressor(DWORD algorithm, void*, void** handle) {
    if (!handle || algorithm != kLzms) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *handle = &gDecompressorTag;
    return TRUE;
}

// Buffer mode: the whole buffer in, the whole content out; the content's size
// comes from the header, and a larger output buffer is fine.
BOOL WINAPI Decompress(void* handle, const void* in, SIZE_T inSize, void* out, SIZE_T outSize, SIZE_T* produced) {
    namespace frame = vt4::platform::lzms_buffer;
    if (DelayMilliseconds() > 0) Sleep(DelayMilliseconds());
    const auto* data = static_cast<const unsigned char*>(in);
    frame::Header header;
    if (handle != &gDecompressorTag || !frame::ReadHeader(data, inSize, header)) {
        SetLastError(ERROR_INVALID_DATA);
        return FALSE;
    }
    if (produced) *produced = static_cast<SIZE_T>(header.totalBytes);
    if (header.totalBytes > outSize) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    SIZE_T at = frame::kHeaderBytes, done = 0;
    while (done < header.totalBytes) {
        const SIZE_T block = static_cast<SIZE_T>(std::min<std::uint64_t>(header.blockBytes, header.totalBytes - done));
        if (inSize - at < 4 || Le32(data + at) != block || inSize - at - 4 < block) {
            SetLastError(ERROR_INVALID_DATA);
            return FALSE;
        }
        std::memcpy(static_cast<unsigned char*>(out) + done, data + at + 4, block);
        at += 4 + block;
        done += block;
    }
    if (at != inSize) {
        SetLastError(ERROR_INVALID_DATA);
        return FALSE;
    }
    return TRUE;
}

BOOL WINAPI CloseDecompressor(void*) { return TRUE; }

}  // extern "C"
