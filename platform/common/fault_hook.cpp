#include "platform/fault_hook.h"

namespace vt4::platform::fault {

std::atomic<MutationHook> gMutationHook{nullptr};
std::atomic<PayloadHook> gPayloadHook{nullptr};
std::atomic<DecompressorHook> gDecompressorHook{nullptr};
std::atomic<MovedHook> gMovedHook{nullptr};
std::atomic<FreeBytesHook> gFreeBytesHook{nullptr};
std::atomic<ThreadStartHook> gThreadStartHook{nullptr};
std::atomic<FlushHook> gFlushHook{nullptr};

void InstallHooks(MutationHook mutation, PayloadHook payload, MovedHook moved) {
    gMutationHook.store(mutation, std::memory_order_release);
    gPayloadHook.store(payload, std::memory_order_release);
    gMovedHook.store(moved, std::memory_order_release);
}

void InstallDecompressorHook(DecompressorHook hook) { gDecompressorHook.store(hook, std::memory_order_release); }

void InstallFreeBytesHook(FreeBytesHook hook) { gFreeBytesHook.store(hook, std::memory_order_release); }

void InstallThreadStartHook(ThreadStartHook hook) { gThreadStartHook.store(hook, std::memory_order_release); }

}  // namespace vt4::platform::fault

namespace vt4::platform::fault {

void InstallFlushHook(FlushHook hook) { gFlushHook.store(hook, std::memory_order_release); }

}  // namespace vt4::platform::fault
