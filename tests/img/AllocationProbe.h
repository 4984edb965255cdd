#pragma once
#include <atomic>
#include <cstddef>

// This test binary replaces the global operator new to note the largest
// block allocated while `trackAllocations` is set: a loader's memory can
// then be checked against what its input holds.
namespace AllocationProbe {
extern std::atomic<bool> trackAllocations;
extern std::atomic<size_t> largestAllocation;
} // namespace AllocationProbe
