// LZMS through the Windows Compression API of the system's cabinet.dll
// (Windows 8 and later), loaded at run time by its full path.
#include "platform/fault_hook.h"
#include "platform/lzms.h"

#include <windows.h>

#include <mutex>
#include <new>
#include <string>

namespace vt4::platform {

struct LzmsDecompressor {
    void* handle = nullptr;
};

namespace {

constexpr DWORD kCompressAlgorithmLzms = 5;  // COMPRESS_ALGORITHM_LZMS

using CreateDecompressorFn = BOOL(WINAPI*)(DWORD algorithm, void* allocationRoutines, void** handle);
using DecompressFn = BOOL(WINAPI*)(void* handle, const void* compressed, SIZE_T compressedSize, void* out,
                                   SIZE_T outSize, SIZE_T* produced);
using CloseDecompressorFn = BOOL(WINAPI*)(void* handle);

// The six Compression API entry points. The compressor's three are never
// called; they are required so that only the complete API counts.
struct CabinetCompression {
    FARPROC createCompressor = nullptr;
    FARPROC compress = nullptr;
    FARPROC closeCompressor = nullptr;
    FARPROC createDecompressor = nullptr;
    FARPROC decompress = nullptr;
    FARPROC closeDecompressor = nullptr;
    bool available = false;
};

CabinetCompression LoadCabinetCompression() {
    CabinetCompression table;
    wchar_t system[MAX_PATH];
    const UINT length = GetSystemDirectoryW(system, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return table;
    std::wstring path(system, length);
    if (path.back() != L'\\') path += L'\\';
    path += L"cabinet.dll";
    // By full path only: a cabinet.dll beside the program or in the current
    // folder is never picked up. The library stays loaded for the process.
    const HMODULE library = LoadLibraryW(path.c_str());
    if (!library) return table;
    table.createCompressor = GetProcAddress(library, "CreateCompressor");
    table.compress = GetProcAddress(library, "Compress");
    table.closeCompressor = GetProcAddress(library, "CloseCompressor");
    table.createDecompressor = GetProcAddress(library, "CreateDecompressor");
    table.decompress = GetProcAddress(library, "Decompress");
    table.closeDecompressor = GetProcAddress(library, "CloseDecompressor");
    table.available = table.createCompressor && table.compress && table.closeCompressor &&
                      table.createDecompressor && table.decompress && table.closeDecompressor;
    return table;
}

const CabinetCompression& Cabinet() {
    static const CabinetCompression table = LoadCabinetCompression();  // once per process, thread-safe
    return table;
}

template <typename Fn>
Fn As(FARPROC proc) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(proc));
}

}  // namespace

bool LzmsAvailable() { return Cabinet().available; }

LzmsDecompressor* CreateLzmsDecompressor() {
    const CabinetCompression& table = Cabinet();
    if (!table.available || fault::IsDecompressorFailing()) return nullptr;
    void* handle = nullptr;
    if (!As<CreateDecompressorFn>(table.createDecompressor)(kCompressAlgorithmLzms, nullptr, &handle)) return nullptr;
    auto* decompressor = new (std::nothrow) LzmsDecompressor{handle};
    if (!decompressor) As<CloseDecompressorFn>(table.closeDecompressor)(handle);
    return decompressor;
}

bool LzmsDecompress(LzmsDecompressor* decompressor, const void* in, std::size_t inSize, void* out,
                    std::size_t outSize) {
    if (!decompressor) return false;
    SIZE_T produced = 0;
    if (!As<DecompressFn>(Cabinet().decompress)(decompressor->handle, in, inSize, out, outSize, &produced))
        return false;
    return produced == outSize;
}

void CloseLzmsDecompressor(LzmsDecompressor* decompressor) {
    if (!decompressor) return;
    As<CloseDecompressorFn>(Cabinet().closeDecompressor)(decompressor->handle);
    delete decompressor;
}

}  // namespace vt4::platform
