// LZMS through the Windows Compression API of the system's cabinet.dll
// (Windows 8 and later), loaded at run time by its full path.
#include "platform/common/lzms_buffer.h"
#include "platform/common/backend.h"
#include "platform/lzms.h"
#include "platform/win32/handle.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <string>

namespace vt4::platform {

// Owns one Compression API handle. There is no destructor, so a plain delete would leak the
// handle: CloseLzmsDecompressor has to end what CreateLzmsDecompressor began.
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
    // Set only when all six pointers were found; a partly filled table counts as no API at all.
    bool available = false;
};

CabinetCompression LoadCabinetCompression() {
    CabinetCompression table;
    // By full path only: a cabinet.dll beside the program or in the current
    // folder is never picked up.
    const HMODULE library = win32::LoadSystemLibrary(L"cabinet.dll");
    // A failed load returns the table with `available` still false. After a successful one the
    // library is not released here, because the pointers in the table are valid only while it
    // stays loaded.
    if (!library) return table;
    table.createCompressor = GetProcAddress(library, "CreateCompressor");
    table.compress = GetProcAddress(library, "Compress");
    table.closeCompressor = GetProcAddress(library, "CloseCompressor");
    table.createDecompressor = GetProcAddress(library, "CreateDecompressor");
    table.decompress = GetProcAddress(library, "Decompress");
    table.closeDecompressor = GetProcAddress(library, "CloseDecompressor");
    table.available = table.createCompressor && table.compress && table.closeCompressor && table.createDecompressor &&
                      table.decompress && table.closeDecompressor;
    return table;
}

// The one table shared by all functions here. The first call loads the library; a failed load is
// kept as well and not tried again.
const CabinetCompression& Cabinet() {
    static const CabinetCompression table = LoadCabinetCompression();  // once per process, thread-safe
    return table;
}

// Gives a raw entry point its real signature. The step through void* avoids compiler warnings
// about casts between unlike function types.
template <typename Fn>
Fn As(FARPROC proc) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(proc));
}

}  // namespace

bool LzmsAvailable() { return Cabinet().available; }

// Null means that the API is missing, the system refused, or memory ran out; the caller can't tell
// which.
LzmsDecompressor* Backend::CreateLzmsDecompressor() {
    const CabinetCompression& table = Cabinet();
    if (!table.available) return nullptr;
    void* handle = nullptr;
    if (!As<CreateDecompressorFn>(table.createDecompressor)(kCompressAlgorithmLzms, nullptr, &handle)) return nullptr;
    auto* decompressor = new (std::nothrow) LzmsDecompressor{handle};
    // Nothing else holds the handle yet, so it would leak if it were not closed here.
    if (!decompressor) As<CloseDecompressorFn>(table.closeDecompressor)(handle);
    return decompressor;
}

// Succeeds only when exactly `outSize` bytes come out, so a shorter result is a failure too. The
// table's `available` needs no check: a decompressor is created only when it is set.
bool LzmsDecompress(LzmsDecompressor* decompressor, const void* in, std::size_t inSize, void* out,
                    std::size_t outSize) {
    if (!decompressor) return false;
    SIZE_T produced = 0;
    if (!As<DecompressFn>(Cabinet().decompress)(decompressor->handle, in, inSize, out, outSize, &produced))
        return false;
    return produced == outSize;
}

namespace {

// Grows `memory` to at least `size` bytes; false when it cannot be had.
bool Reserve(std::unique_ptr<unsigned char[]>& memory, std::size_t& capacity, std::size_t size) {
    if (capacity >= size) return true;
    // The old memory goes first, so both buffers are never held at once; its contents are lost.
    // Zeroing `capacity` keeps the pair consistent if the allocation fails.
    memory.reset();
    capacity = 0;
    memory.reset(new (std::nothrow) unsigned char[size]);
    if (!memory) return false;
    capacity = size;
    return true;
}

}  // namespace

// Small outputs are decoded in one call and reach the sink in one piece; larger ones go block by
// block, which bounds the memory by the block size. On that second path the sink may already have
// received blocks when Damaged or NoMemory is returned, so output is complete only on Done.
LzmsResult LzmsDecompressBlocks(LzmsDecompressor* decompressor, const void* in, std::size_t inSize,
                                std::uint64_t outSize, LzmsScratch& scratch, const LzmsBlockSink& sink) {
    if (!decompressor) return LzmsResult::Damaged;
    if (outSize <= LzmsWholeBufferBytes) {
        const auto size = static_cast<std::size_t>(outSize);
        // Reserving 0 bytes would succeed on an empty scratch and leave a null pointer; asking for
        // 1 gives the call a real address.
        if (!Reserve(scratch.out, scratch.outCapacity, size == 0 ? 1 : size)) return LzmsResult::NoMemory;
        if (!LzmsDecompress(decompressor, in, inSize, scratch.out.get(), size)) return LzmsResult::Damaged;
        // An empty output is Done without a call to the sink.
        return size == 0 || sink(scratch.out.get(), size) ? LzmsResult::Done : LzmsResult::Stopped;
    }

    // The system decodes whole buffers only: each block goes to it as a buffer
    // of its own, a header for that one block, its size field and its bytes.
    namespace frame = lzms_buffer;
    frame::BlockReader reader;
    if (!reader.Start(static_cast<const unsigned char*>(in), inSize, outSize)) return LzmsResult::Damaged;
    frame::Block block;
    for (;;) {
        const auto step = reader.Next(block);
        if (step == frame::BlockReader::Step::End) return LzmsResult::Done;
        if (step == frame::BlockReader::Step::Damaged) return LzmsResult::Damaged;
        const std::size_t framed = frame::kHeaderBytes + frame::kBlockSizeFieldBytes + block.storedBytes;
        // Neither value under std::min changes between blocks, so the output buffer is allocated
        // at most once per call. The input buffer grows whenever a block needs more than the ones
        // before it.
        if (!Reserve(scratch.out, scratch.outCapacity,
                     static_cast<std::size_t>(std::min<std::uint64_t>(reader.header().blockBytes, outSize))) ||
            !Reserve(scratch.in, scratch.inCapacity, framed))
            return LzmsResult::NoMemory;
        unsigned char* buffer = scratch.in.get();
        frame::Header header;
        // Total and block size are both this block's decoded size, so the system sees a complete
        // buffer with a single block.
        header.totalBytes = block.outBytes;
        header.blockBytes = block.outBytes;
        frame::WriteHeader(header, 0, buffer);
        // Computed from the header bytes in `buffer`, so it must follow WriteHeader.
        buffer[frame::kCheckByteOffset] = frame::CheckByte(buffer);
        // Lowest byte first: a size of 0x1234 is stored as 34, 12 and then zeros.
        for (std::size_t i = 0; i < frame::kBlockSizeFieldBytes; ++i)
            buffer[frame::kHeaderBytes + i] = static_cast<unsigned char>(block.storedBytes >> (8 * i));
        std::memcpy(buffer + frame::kHeaderBytes + frame::kBlockSizeFieldBytes, block.data, block.storedBytes);
        if (!LzmsDecompress(decompressor, buffer, framed, scratch.out.get(), block.outBytes))
            return LzmsResult::Damaged;
        // The sink gets memory that the next block overwrites, so it must use or copy the bytes
        // before it returns.
        if (!sink(scratch.out.get(), block.outBytes)) return LzmsResult::Stopped;
    }
}

void CloseLzmsDecompressor(LzmsDecompressor* decompressor) {
    if (!decompressor) return;
    As<CloseDecompressorFn>(Cabinet().closeDecompressor)(decompressor->handle);
    delete decompressor;
}

}  // namespace vt4::platform
