// A limit on the size of one allocation in this test program, to reach the
// paths where memory runs out. The program's own allocations go through the
// replaced global operators new (allocation_limit.cpp), whatever thread makes
// them.
#pragma once

#include <cstddef>

namespace vt4::test {

// While set, every operator new asked for `bytes` or more fails as when memory
// runs out: the throwing forms throw std::bad_alloc, the nothrow forms return
// null. 0 lifts the limit.
void SetAllocationLimit(std::size_t bytes);

// Sets the limit for its lifetime; Lift() ends it early, before the checks
// that allocate.
class AllocationLimit {
public:
    explicit AllocationLimit(std::size_t bytes) { SetAllocationLimit(bytes); }
    ~AllocationLimit() { Lift(); }
    AllocationLimit(const AllocationLimit&) = delete;
    AllocationLimit& operator=(const AllocationLimit&) = delete;
    void Lift() { SetAllocationLimit(0); }
};

}  // namespace vt4::test
