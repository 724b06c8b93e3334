// A seam for tests: makes one allocation of the segment allocator fail, counted over every
// segment of the process (block allocations and segment records alike), so that a test can sweep
// the failure across every allocation a piece of work makes.
#ifndef ORVELA_RUNTIME_ALLOC_FAULT_H
#define ORVELA_RUNTIME_ALLOC_FAULT_H

#include <cstdint>

// The number of allocations counted so far (successful or not); only while the seam is armed.
uint64_t alloc_FaultCount() noexcept;

// Arms the seam so that the allocation with count [n] fails (the one made when
// alloc_FaultCount() reaches n; UINT64_MAX counts without failing), or disarms it for 0. Every
// other allocation is unaffected.
void alloc_FaultAt(uint64_t n) noexcept;

#endif
