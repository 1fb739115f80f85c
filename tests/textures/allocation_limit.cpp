// The replaced global allocation functions: all of them over malloc and free,
// so that memory from one form is always released by a matching one. The
// over-aligned forms stay the library's own (they pair among themselves, and
// nothing the tests reach asks for over-aligned memory).
#include "tests/textures/allocation_limit.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace vt4::test {
namespace {

std::atomic<std::size_t> gLimit{0};

bool OverLimit(std::size_t size) {
    const std::size_t limit = gLimit.load(std::memory_order_relaxed);
    return limit != 0 && size >= limit;
}

// Null when the limit refuses the size or memory has truly run out.
void* TryAllocate(std::size_t size) noexcept {
    if (OverLimit(size)) return nullptr;
    return std::malloc(size == 0 ? 1 : size);
}

void* Allocate(std::size_t size) {
    for (;;) {
        if (void* p = TryAllocate(size)) return p;
        // The new-handler may free memory, but no handler lifts the limit.
        const std::new_handler handler = std::get_new_handler();
        if (!handler || OverLimit(size)) throw std::bad_alloc();
        handler();
    }
}

}  // namespace

void SetAllocationLimit(std::size_t bytes) { gLimit.store(bytes, std::memory_order_relaxed); }

}  // namespace vt4::test

void* operator new(std::size_t size) { return vt4::test::Allocate(size); }
void* operator new[](std::size_t size) { return vt4::test::Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return vt4::test::TryAllocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return vt4::test::TryAllocate(size); }

void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
