#include "AllocationProbe.h"
#include <cstdlib>
#include <new>

namespace AllocationProbe {
std::atomic<bool> trackAllocations{false};
std::atomic<size_t> largestAllocation{0};
} // namespace AllocationProbe

// Kept in a file of their own, where no call site sees them to inline.
void* operator new(size_t size)
{
    using namespace AllocationProbe;
    if (trackAllocations.load(std::memory_order_relaxed) && size > largestAllocation.load())
        largestAllocation.store(size);
    if (void* block = std::malloc(size ? size : 1))
        return block;
    throw std::bad_alloc();
}

void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, size_t) noexcept { std::free(block); }
