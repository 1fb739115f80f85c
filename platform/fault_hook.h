// Where a test build's fault switch sits in front of the backends. Every
// mutating operation (WriteWholeFile, WriteNewFile, CopyFileTo, MoveFileTo, RemoveFile,
// MakeDirectory, RemoveEmptyDirectory, WriteShortcut, creating an OutputFile,
// creating, reopening and appending to an AppendOnlyFile) asks ShouldFail
// first, MoveFileTo asks ShouldFailAfterMove once the file has moved,
// FindPayload asks IsPayloadHidden, FreeBytesForUser asks FakeFreeBytes and
// StartThread asks IsThreadStartFailing and NewFile::Flush asks ShouldFailFlush.
// The program installs no hooks, so each is a load of a null pointer; only the
// test builds link the switch (platform/testing) that installs them.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace vt4::platform::fault {

// Counts one mutating operation on `path` (and `otherPath` for a copy or a
// move) and says whether it is to fail.
using MutationHook = bool (*)(const std::wstring& path, const std::wstring& otherPath);
// Says whether the payload resource `id` is to look missing.
using PayloadHook = bool (*)(int id);
// Says whether creating an LZMS decompressor is to fail.
using DecompressorHook = bool (*)();
// Counts one move that has taken place and says whether the flush that makes
// it durable is to fail: the file is then under its new name, yet the move
// reports failure.
using MovedHook = bool (*)(const std::wstring& from, const std::wstring& to);
// Says whether the free space of every volume is to read as `bytes`.
using FreeBytesHook = bool (*)(std::uint64_t& bytes);
// Counts one thread start and says whether the system is to refuse it.
using ThreadStartHook = bool (*)();
// Says whether flushing the new file `path` is to fail; asked on whatever
// thread flushes it.
using FlushHook = bool (*)(const std::wstring& path);

extern std::atomic<MutationHook> gMutationHook;
extern std::atomic<PayloadHook> gPayloadHook;
extern std::atomic<DecompressorHook> gDecompressorHook;
extern std::atomic<MovedHook> gMovedHook;
extern std::atomic<FreeBytesHook> gFreeBytesHook;
extern std::atomic<ThreadStartHook> gThreadStartHook;
extern std::atomic<FlushHook> gFlushHook;

void InstallHooks(MutationHook mutation, PayloadHook payload, MovedHook moved);
void InstallDecompressorHook(DecompressorHook hook);
void InstallFreeBytesHook(FreeBytesHook hook);
void InstallThreadStartHook(ThreadStartHook hook);
void InstallFlushHook(FlushHook hook);

inline bool ShouldFail(const std::wstring& path, const std::wstring& otherPath = std::wstring()) {
    const MutationHook hook = gMutationHook.load(std::memory_order_acquire);
    return hook && hook(path, otherPath);
}

inline bool ShouldFailAfterMove(const std::wstring& from, const std::wstring& to) {
    const MovedHook hook = gMovedHook.load(std::memory_order_acquire);
    return hook && hook(from, to);
}

inline bool ShouldFailFlush(const std::wstring& path) {
    const FlushHook hook = gFlushHook.load(std::memory_order_acquire);
    return hook && hook(path);
}

inline bool IsPayloadHidden(int id) {
    const PayloadHook hook = gPayloadHook.load(std::memory_order_acquire);
    return hook && hook(id);
}

inline bool IsDecompressorFailing() {
    const DecompressorHook hook = gDecompressorHook.load(std::memory_order_acquire);
    return hook && hook();
}

inline bool FakeFreeBytes(std::uint64_t& bytes) {
    const FreeBytesHook hook = gFreeBytesHook.load(std::memory_order_acquire);
    return hook && hook(bytes);
}

inline bool IsThreadStartFailing() {
    const ThreadStartHook hook = gThreadStartHook.load(std::memory_order_acquire);
    return hook && hook();
}

}  // namespace vt4::platform::fault
