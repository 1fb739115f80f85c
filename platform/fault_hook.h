// Where a test build's fault switch sits in front of the backends. Every
// mutating operation (WriteWholeFile, WriteNewFile, CopyFileTo, MoveFileTo, RemoveFile,
// MakeDirectory, RemoveEmptyDirectory, WriteShortcut, creating an OutputFile)
// asks ShouldFail first, and FindPayload asks IsPayloadHidden. The program
// installs no hooks, so both are a load of a null pointer; only the test
// builds link the switch (platform/testing) that installs them.
#pragma once

#include <atomic>
#include <string>

namespace vt4::platform::fault {

// Counts one mutating operation on `path` (and `otherPath` for a copy or a
// move) and says whether it is to fail.
using MutationHook = bool (*)(const std::wstring& path, const std::wstring& otherPath);
// Says whether the payload resource `id` is to look missing.
using PayloadHook = bool (*)(int id);
// Says whether creating an LZMS decompressor is to fail.
using DecompressorHook = bool (*)();

extern std::atomic<MutationHook> gMutationHook;
extern std::atomic<PayloadHook> gPayloadHook;
extern std::atomic<DecompressorHook> gDecompressorHook;

void InstallHooks(MutationHook mutation, PayloadHook payload);
void InstallDecompressorHook(DecompressorHook hook);

inline bool ShouldFail(const std::wstring& path, const std::wstring& otherPath = std::wstring()) {
    const MutationHook hook = gMutationHook.load(std::memory_order_acquire);
    return hook && hook(path, otherPath);
}

inline bool IsPayloadHidden(int id) {
    const PayloadHook hook = gPayloadHook.load(std::memory_order_acquire);
    return hook && hook(id);
}

inline bool IsDecompressorFailing() {
    const DecompressorHook hook = gDecompressorHook.load(std::memory_order_acquire);
    return hook && hook();
}

}  // namespace vt4::platform::fault
